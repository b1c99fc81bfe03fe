// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The working list every line command works on: the lines of a text, each
// followed by CR LF, in one buffer, with the offset where each line starts.
// A book of ten million empty lines takes its own size plus four bytes a
// line, not a string object a line; the joined text is the buffer itself.
// Lines are read as views; a command builds the list it writes back with
// push_back and friends, usually into a new list it then moves over the old.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnel {

class Lines {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const Lines* lines, std::size_t i) : lines_(lines), i_(i) {}
        const std::string_view operator*() const { return (*lines_)[i_]; }
        const std::string_view operator[](difference_type n) const { return (*lines_)[i_ + n]; }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++i_; return t; }
        const_iterator& operator--() { --i_; return *this; }
        const_iterator operator--(int) { auto t = *this; --i_; return t; }
        const_iterator& operator+=(difference_type n) { i_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { i_ -= n; return *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const_iterator a, const_iterator b) { return a.i_ == b.i_; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.i_ <=> b.i_; }

    private:
        const Lines* lines_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    Lines() = default;
    Lines(std::initializer_list<std::string_view> lines);
    Lines(const Lines& other);
    Lines& operator=(const Lines& other);
    Lines(Lines&& other) noexcept;
    Lines& operator=(Lines&& other) noexcept;
    ~Lines() = default;
    // The lines as SplitLines gives them, in one pass.
    static Lines FromText(std::string_view text);

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    // (A const view: `lines[i] = x` does not compile, as it would change
    // nothing.)
    const std::string_view operator[](std::size_t i) const {
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : size_;
        return {data_.get() + starts_[i], end - 2 - starts_[i]};
    }
    const std::string_view front() const { return (*this)[0]; }
    const std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Every line followed by CR LF: JoinLines without a copy.
    std::string_view Text() const { return {data_.get(), size_}; }
    // The length of Text().
    std::size_t TextSize() const { return size_; }
    // Line i's bytes, to change in place; its length stays.
    std::span<char> MutableLine(std::size_t i) {
        const std::string_view line = (*this)[i];
        return {data_.get() + starts_[i], line.size()};
    }
    // Every line's bytes and line ends, to change in place, leaving every CR
    // and LF as it is and adding none.
    std::span<char> MutableText() { return {data_.get(), size_}; }
    // After MutableText()'s bytes were rewritten so that the text is their
    // first `size` bytes, holding the same lines in the same order, each
    // still followed by CR LF (as a rewrite that never lengthens a character
    // can do in place): the lines are found again. REQUIRES: size <=
    // TextSize().
    void ShrinkText(std::size_t size);

    // Room for `lines` more lines of `bytes` bytes in all (line ends not
    // counted). Room that is never written takes no memory.
    void reserve(std::size_t lines, std::size_t bytes);
    void push_back(std::string_view line) {
        StartLine(line.size() + 2);
        Put(line);
        Put("\r\n");
    }
    // An empty line at the end.
    void emplace_back() { push_back({}); }
    // `piece` added to the end of the last line. REQUIRES: !empty().
    void AppendToLast(std::string_view piece) {
        size_ -= 2;
        Room(piece.size() + 2);
        Put(piece);
        Put("\r\n");
    }
    // The last line cut to its first `size` bytes. REQUIRES: !empty() and
    // size <= back().size().
    void ResizeLast(std::size_t size) {
        size_ = starts_.back() + size;
        Put("\r\n");
    }
    void pop_back() {
        size_ = starts_.back();
        starts_.pop_back();
    }
    void clear() {
        size_ = 0;
        starts_.clear();
    }

    friend bool operator==(const Lines& a, const Lines& b) {
        return a.Text() == b.Text() && a.starts_ == b.starts_;
    }

private:
    // Starts a line of `bytes` bytes (its line end included) at the end of
    // the text.
    void StartLine(std::size_t bytes) {
        Room(bytes);
        starts_.push_back(static_cast<std::uint32_t>(size_));
    }
    // Room for `bytes` more bytes of text; throws EOutOfCapacity past what an
    // offset can hold (far beyond the editor's capacity).
    void Room(std::size_t bytes) {
        if (capacity_ - size_ < bytes) Grow(bytes);
    }
    void Grow(std::size_t bytes);
    // Copies `piece` to the end of the text. REQUIRES: the room for it.
    void Put(std::string_view piece) {
        if (!piece.empty()) std::memcpy(data_.get() + size_, piece.data(), piece.size());
        size_ += piece.size();
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
    std::vector<std::uint32_t> starts_;
};

// Every line replaced by f(line), a std::string_view (a part of the line, say)
// or a std::string, in a new list that then takes the old one's place.
template <class F>
void MapLines(Lines& lines, F&& f) {
    Lines out;
    out.reserve(lines.size(), lines.TextSize());
    for (std::string_view line : lines) out.push_back(f(line));
    lines = std::move(out);
}

// Only the lines for which keep(line) is true, in a new list that then
// takes the old one's place.
template <class F>
void KeepLines(Lines& lines, F&& keep) {
    Lines out;
    out.reserve(lines.size(), lines.TextSize());
    for (std::string_view line : lines)
        if (keep(line)) out.push_back(line);
    lines = std::move(out);
}

}  // namespace varnel
