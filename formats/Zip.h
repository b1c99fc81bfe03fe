// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// A small layer over libzip for the EPUB container: a zip read from bytes in
// memory with every limit checked before anything is inflated, and a zip
// built in memory whose bytes are then written by the caller (atomically).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"

typedef struct zip zip_t;
typedef struct zip_source zip_source_t;

namespace varnel {

// A zip that cannot be read, or a part of it that cannot: the message names
// the part and the reason.
class EBadZip : public Error {
public:
    using Error::Error;
};

// A zip archive read from memory. The bytes must outlive the reader.
class ZipReader {
public:
    // Throws EBadZip("Not a zip archive" / "Damaged zip archive: reason")
    // when the bytes are no readable zip, and when the archive's directory
    // lists more than `maxEntries` entries (checked from the directory's end
    // record before libzip reads the directory).
    explicit ZipReader(std::string_view bytes, std::size_t maxEntries = 20000);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    std::size_t Count() const { return names_.size(); }
    const std::string& Name(std::size_t index) const { return names_[index]; }
    // The index of the entry named exactly `name`, or npos.
    std::size_t Find(std::string_view name) const;
    // True when the entry is stored encrypted.
    bool Encrypted(std::size_t index) const;
    // The entry's bytes, inflated. Never trusts the declared size: inflating
    // stops and throws EOutOfCapacity once more than `limit` bytes came out.
    // Throws EBadZip("name: reason") when the entry cannot be inflated.
    std::string Read(std::size_t index, std::size_t limit) const;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    zip_t* zip_ = nullptr;
    std::vector<std::string> names_;
};

// A zip archive built in memory, entries in the order they are added.
class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds an entry with a copy of `data`, stored as it is when `store`, else
    // deflated. Entries get the fixed time `mtime` (seconds since 1970), so
    // a book saved twice differs only where its content does.
    void Add(const std::string& name, std::string_view data, bool store = false);
    // Closes the archive and gives its bytes. Throws EBadZip on failure.
    std::string Finish();

    long long mtime = 0;

private:
    zip_source_t* source_ = nullptr;
    zip_t* zip_ = nullptr;
};

}  // namespace varnel
