// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/Zip.h"

#include <dlfcn.h>
#include <zip.h>

#include <cstdint>
#include <cstring>

namespace varnel {
namespace {

// libzip is opened when the first zip is read or made, not when the program
// starts: it brings a crypto library with it, and the relocations of the two
// cost every start of varnel-batch more than converting a small book does
// (docs/DESIGN.md, "Whole-process speed"). The functions used are looked up
// once; VARNEL_LIBZIP_SONAME is the library the build found.
#define VARNEL_ZIP_FUNCTIONS(X) \
    X(zip_close)                \
    X(zip_discard)              \
    X(zip_error_fini)           \
    X(zip_error_init)           \
    X(zip_error_strerror)       \
    X(zip_fclose)               \
    X(zip_file_add)             \
    X(zip_file_set_mtime)       \
    X(zip_file_strerror)        \
    X(zip_fopen_index)          \
    X(zip_fread)                \
    X(zip_get_name)             \
    X(zip_get_num_entries)      \
    X(zip_open_from_source)     \
    X(zip_set_file_compression) \
    X(zip_source_buffer)        \
    X(zip_source_buffer_create) \
    X(zip_source_close)         \
    X(zip_source_error)         \
    X(zip_source_free)          \
    X(zip_source_keep)          \
    X(zip_source_open)          \
    X(zip_source_read)          \
    X(zip_source_stat)          \
    X(zip_stat_index)           \
    X(zip_stat_init)            \
    X(zip_strerror)

struct LibZip {
#define VARNEL_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    VARNEL_ZIP_FUNCTIONS(VARNEL_ZIP_MEMBER)
#undef VARNEL_ZIP_MEMBER
};

LibZip Open() {
    void* handle = ::dlopen(VARNEL_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw EBadZip(std::string("Cannot load the zip library: ") + ::dlerror());
    LibZip lib;
#define VARNEL_ZIP_LOAD(name)                                               \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
    if (lib.name == nullptr)                                                \
        throw EBadZip("Cannot load the zip library: " VARNEL_LIBZIP_SONAME " has no " #name);
    VARNEL_ZIP_FUNCTIONS(VARNEL_ZIP_LOAD)
#undef VARNEL_ZIP_LOAD
    return lib;
}

// Throws EBadZip("Cannot load the zip library: reason") when libzip cannot
// be opened; the next call tries again.
const LibZip& Lib() {
    static const LibZip lib = Open();
    return lib;
}

std::uint32_t Le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t Le64(const unsigned char* p) {
    return Le32(p) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// The number of entries the archive's end record declares, or -1 when no end
// record is found. A zip64 archive's count comes from its zip64 record.
long long DeclaredEntries(std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n < 22) return -1;
    const std::size_t lowest = n > 22 + 65535 ? n - 22 - 65535 : 0;
    for (std::size_t i = n - 22 + 1; i-- > lowest;) {
        if (Le32(b + i) != 0x06054b50) continue;
        const std::uint32_t count = Le16(b + i + 10);
        if (count != 0xFFFF || i < 20 || Le32(b + i - 20) != 0x07064b50) return count;
        const std::uint64_t at = Le64(b + i - 20 + 8);
        if (at > n || n - at < 56 || Le32(b + at) != 0x06064b50) return count;
        const std::uint64_t count64 = Le64(b + at + 32);
        return count64 > (1ull << 40) ? (1ll << 40) : static_cast<long long>(count64);
    }
    return -1;
}

std::string ErrorText(zip_error_t* error) {
    std::string text = Lib().zip_error_strerror(error);
    Lib().zip_error_fini(error);
    return text;
}

}  // namespace

ZipReader::ZipReader(std::string_view bytes, std::size_t maxEntries) {
    const long long declared = DeclaredEntries(bytes);
    if (declared < 0) {
        if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4))
            throw EBadZip("Damaged zip archive: its end is missing (the file was cut short)");
        throw EBadZip("Not a zip archive");
    }
    if (static_cast<unsigned long long>(declared) > maxEntries)
        throw EBadZip("The archive holds too many parts (" + std::to_string(declared) + ")");
    zip_error_t error;
    Lib().zip_error_init(&error);
    zip_source_t* src = Lib().zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (src == nullptr) throw EBadZip("Damaged zip archive: " + ErrorText(&error));
    zip_ = Lib().zip_open_from_source(src, ZIP_RDONLY, &error);
    if (zip_ == nullptr) {
        Lib().zip_source_free(src);
        throw EBadZip("Damaged zip archive: " + ErrorText(&error));
    }
    Lib().zip_error_fini(&error);
    const zip_int64_t count = Lib().zip_get_num_entries(zip_, 0);
    names_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = Lib().zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        names_.emplace_back(name != nullptr ? name : "");
    }
}

ZipReader::~ZipReader() {
    if (zip_ != nullptr) Lib().zip_discard(zip_);
}

std::size_t ZipReader::Find(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return i;
    return npos;
}

bool ZipReader::Encrypted(std::size_t index) const {
    zip_stat_t st;
    if (Lib().zip_stat_index(zip_, index, 0, &st) != 0) return false;
    return (st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE;
}

std::string ZipReader::Read(std::size_t index, std::size_t limit) const {
    if (Encrypted(index)) throw EBadZip(names_[index] + ": this part is encrypted");
    // A part that says it is larger than the limit is refused before any of
    // it is inflated; one that says less is still cut off at the limit.
    zip_stat_t stat;
    Lib().zip_stat_init(&stat);
    if (Lib().zip_stat_index(zip_, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size > limit)
        throw EOutOfCapacity();
    zip_file_t* f = Lib().zip_fopen_index(zip_, index, 0);
    if (f == nullptr) throw EBadZip(names_[index] + ": " + Lib().zip_strerror(zip_));
    std::string out;
    char buffer[1 << 16];
    for (;;) {
        const zip_int64_t got = Lib().zip_fread(f, buffer, sizeof buffer);
        if (got < 0) {
            std::string reason = Lib().zip_file_strerror(f);
            Lib().zip_fclose(f);
            throw EBadZip(names_[index] + ": " + reason);
        }
        if (got == 0) break;
        if (out.size() + static_cast<std::size_t>(got) > limit) {
            Lib().zip_fclose(f);
            throw EOutOfCapacity();
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    Lib().zip_fclose(f);
    return out;
}

ZipWriter::ZipWriter() {
    zip_error_t error;
    Lib().zip_error_init(&error);
    source_ = Lib().zip_source_buffer_create(nullptr, 0, 0, &error);
    if (source_ == nullptr) throw EBadZip(ErrorText(&error));
    Lib().zip_source_keep(source_);
    zip_ = Lib().zip_open_from_source(source_, ZIP_TRUNCATE, &error);
    if (zip_ == nullptr) {
        Lib().zip_source_free(source_);
        throw EBadZip(ErrorText(&error));
    }
    Lib().zip_error_fini(&error);
}

ZipWriter::~ZipWriter() {
    if (zip_ != nullptr) Lib().zip_discard(zip_);
    if (source_ != nullptr) Lib().zip_source_free(source_);
}

void ZipWriter::Add(const std::string& name, std::string_view data, bool store) {
    // The buffer source takes a copy (freep 1) so the caller's text may go.
    void* copy = std::malloc(data.empty() ? 1 : data.size());
    if (copy == nullptr) throw std::bad_alloc();
    std::memcpy(copy, data.data(), data.size());
    zip_source_t* src = Lib().zip_source_buffer(zip_, copy, data.size(), 1);
    if (src == nullptr) {
        std::free(copy);
        throw EBadZip(name + ": " + Lib().zip_strerror(zip_));
    }
    const zip_int64_t index =
        Lib().zip_file_add(zip_, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        Lib().zip_source_free(src);
        throw EBadZip(name + ": " + Lib().zip_strerror(zip_));
    }
    // Deflate's fastest level: a book's text still shrinks to about a third,
    // at a quarter of the default level's time.
    Lib().zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index),
                                   store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : 1);
    Lib().zip_file_set_mtime(zip_, static_cast<zip_uint64_t>(index), static_cast<time_t>(mtime), 0);
}

std::string ZipWriter::Finish() {
    if (Lib().zip_close(zip_) != 0) {
        std::string reason = Lib().zip_strerror(zip_);
        throw EBadZip(reason);
    }
    zip_ = nullptr;
    zip_stat_t st;
    if (Lib().zip_source_stat(source_, &st) != 0 || Lib().zip_source_open(source_) != 0)
        throw EBadZip(Lib().zip_error_strerror(Lib().zip_source_error(source_)));
    std::string out(static_cast<std::size_t>(st.size), '\0');
    std::size_t done = 0;
    while (done < out.size()) {
        const zip_int64_t got = Lib().zip_source_read(source_, out.data() + done, out.size() - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    Lib().zip_source_close(source_);
    out.resize(done);
    return out;
}

}  // namespace varnel
