// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "formats/Epub.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <pugixml.hpp>

#include "core/Editor.h"
#include "core/Unicode.h"
#include "formats/Zip.h"

namespace varnel {
namespace {

constexpr std::string_view kCrLf = "\r\n";

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool XmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The named references of HTML that books use; any other name is text.
const std::map<std::string_view, std::uint32_t>& NamedEntities() {
    static const std::map<std::string_view, std::uint32_t> table{
        {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
        {"nbsp", 0xA0},     {"iexcl", 0xA1},    {"cent", 0xA2},     {"pound", 0xA3},    {"curren", 0xA4},
        {"yen", 0xA5},      {"brvbar", 0xA6},   {"sect", 0xA7},     {"uml", 0xA8},      {"copy", 0xA9},
        {"ordf", 0xAA},     {"laquo", 0xAB},    {"not", 0xAC},      {"shy", 0xAD},      {"reg", 0xAE},
        {"macr", 0xAF},     {"deg", 0xB0},      {"plusmn", 0xB1},   {"sup2", 0xB2},     {"sup3", 0xB3},
        {"acute", 0xB4},    {"micro", 0xB5},    {"para", 0xB6},     {"middot", 0xB7},   {"cedil", 0xB8},
        {"sup1", 0xB9},     {"ordm", 0xBA},     {"raquo", 0xBB},    {"frac14", 0xBC},   {"frac12", 0xBD},
        {"frac34", 0xBE},   {"iquest", 0xBF},   {"Agrave", 0xC0},   {"Aacute", 0xC1},   {"Acirc", 0xC2},
        {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Aring", 0xC5},    {"AElig", 0xC6},    {"Ccedil", 0xC7},
        {"Egrave", 0xC8},   {"Eacute", 0xC9},   {"Ecirc", 0xCA},    {"Euml", 0xCB},     {"Igrave", 0xCC},
        {"Iacute", 0xCD},   {"Icirc", 0xCE},    {"Iuml", 0xCF},     {"ETH", 0xD0},      {"Ntilde", 0xD1},
        {"Ograve", 0xD2},   {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Otilde", 0xD5},   {"Ouml", 0xD6},
        {"times", 0xD7},    {"Oslash", 0xD8},   {"Ugrave", 0xD9},   {"Uacute", 0xDA},   {"Ucirc", 0xDB},
        {"Uuml", 0xDC},     {"Yacute", 0xDD},   {"THORN", 0xDE},    {"szlig", 0xDF},    {"agrave", 0xE0},
        {"aacute", 0xE1},   {"acirc", 0xE2},    {"atilde", 0xE3},   {"auml", 0xE4},     {"aring", 0xE5},
        {"aelig", 0xE6},    {"ccedil", 0xE7},   {"egrave", 0xE8},   {"eacute", 0xE9},   {"ecirc", 0xEA},
        {"euml", 0xEB},     {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},    {"iuml", 0xEF},
        {"eth", 0xF0},      {"ntilde", 0xF1},   {"ograve", 0xF2},   {"oacute", 0xF3},   {"ocirc", 0xF4},
        {"otilde", 0xF5},   {"ouml", 0xF6},     {"divide", 0xF7},   {"oslash", 0xF8},   {"ugrave", 0xF9},
        {"uacute", 0xFA},   {"ucirc", 0xFB},    {"uuml", 0xFC},     {"yacute", 0xFD},   {"thorn", 0xFE},
        {"yuml", 0xFF},     {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
        {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"ensp", 0x2002},
        {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},    {"ndash", 0x2013},
        {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C},
        {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},
        {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033},  {"lsaquo", 0x2039},
        {"rsaquo", 0x203A}, {"euro", 0x20AC},   {"trade", 0x2122},  {"larr", 0x2190},   {"rarr", 0x2192},
    };
    return table;
}

// The reference at `s` (which starts with '&'): its length and character, or
// length 0 when it is none Varnel knows.
std::size_t ParseReference(std::string_view s, std::uint32_t& c) {
    const std::size_t semi = s.find(';', 1);
    if (semi == std::string_view::npos || semi > 12) return 0;
    const std::string_view name = s.substr(1, semi - 1);
    if (name.size() >= 2 && name[0] == '#') {
        std::uint32_t v = 0;
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        for (char d : digits) {
            int x;
            if (d >= '0' && d <= '9')
                x = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                x = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                x = d - 'A' + 10;
            else
                return 0;
            v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(x);
            if (v > 0x10FFFF) return 0;
        }
        if (!XmlChar(v)) return 0;
        c = v;
        return semi + 1;
    }
    const auto& table = NamedEntities();
    const auto it = table.find(name);
    if (it == table.end()) return 0;
    c = it->second;
    return semi + 1;
}

// Appends `text` (already free of tags) to `out` with every reference turned
// into its character and XML's specials escaped again.
void AppendText(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '&') {
            std::uint32_t c = 0;
            const std::size_t n = ParseReference(text.substr(i), c);
            if (n == 0) {
                out += "&amp;";
            } else {
                if (c == '&')
                    out += "&amp;";
                else if (c == '<')
                    out += "&lt;";
                else if (c == '>')
                    out += "&gt;";
                else
                    AppendUtf8(out, c);
                i += n - 1;
            }
        } else if (ch == '<') {
            out += "&lt;";
        } else if (ch == '>') {
            out += "&gt;";
        } else if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') {
            out += ' ';
        } else {
            out += ch;
        }
    }
}

// A tag at `s` (which starts with '<'): its length, lower-case name and
// whether it closes; length 0 when `s` holds no whole tag.
struct Tag {
    std::size_t length = 0;
    std::string name;
    bool closing = false;
    bool comment = false;
};

Tag ParseTag(std::string_view s) {
    Tag tag;
    if (s.substr(0, 4) == "<!--") {
        const std::size_t end = s.find("-->", 4);
        if (end == std::string_view::npos) return tag;
        tag.length = end + 3;
        tag.comment = true;
        return tag;
    }
    std::size_t i = 1;
    if (i < s.size() && s[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const std::size_t nameStart = i;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == ':')) ++i;
    if (i == nameStart && !(i < s.size() && (s[i] == '!' || s[i] == '?'))) return tag;
    tag.name = LowerAscii(s.substr(nameStart, i - nameStart));
    char quote = 0;
    for (; i < s.size(); ++i) {
        if (quote != 0) {
            if (s[i] == quote) quote = 0;
        } else if (s[i] == '"' || s[i] == '\'') {
            quote = s[i];
        } else if (s[i] == '>') {
            tag.length = i + 1;
            return tag;
        } else if (s[i] == '<') {
            return tag;
        }
    }
    return tag;
}

bool IsInlineTag(std::string_view name) {
    static constexpr std::string_view kInline[] = {"b",    "i",   "em",    "strong", "u",    "s",
                                                   "sub",  "sup", "small", "span",   "code", "cite",
                                                   "abbr", "dfn", "kbd",   "var",    "samp", "mark"};
    return std::find(std::begin(kInline), std::end(kInline), name) != std::end(kInline);
}

bool IsBlockTag(std::string_view name) {
    static constexpr std::string_view kBlock[] = {
        "p",       "div",        "blockquote", "li",    "ul",    "ol",    "dl",     "dt",
        "dd",      "table",      "tr",         "td",    "th",    "hr",    "pre",    "section",
        "article", "header",     "footer",     "aside", "h1",    "h2",    "h3",     "h4",
        "h5",      "h6",         "body",       "html",  "head",  "title", "center", "address",
        "figure",  "figcaption", "nav",        "main",  "tbody", "thead"};
    return std::find(std::begin(kBlock), std::end(kBlock), name) != std::end(kBlock);
}

// Inline HTML made into well-formed XHTML: the inline tags XHTML has kept
// (lower case, without attributes) and balanced, <br> as <br/>, every other
// tag and every comment dropped, references as characters, stray '<', '>'
// and '&' escaped.
std::string NormalizeInline(std::string_view html) {
    std::string out;
    out.reserve(html.size() + html.size() / 8);
    std::vector<std::string> open;
    std::size_t textStart = 0;
    auto flushText = [&](std::size_t end) {
        if (end > textStart) AppendText(out, html.substr(textStart, end - textStart));
    };
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] != '<') {
            ++i;
            continue;
        }
        const Tag tag = ParseTag(html.substr(i));
        if (tag.length == 0) {
            ++i;
            continue;
        }
        flushText(i);
        if (tag.name == "br") {
            out += "<br/>";
        } else if (!tag.comment && IsInlineTag(tag.name)) {
            if (!tag.closing) {
                out += '<' + tag.name + '>';
                open.push_back(tag.name);
            } else if (std::find(open.begin(), open.end(), tag.name) != open.end()) {
                while (!open.empty()) {
                    const std::string name = open.back();
                    open.pop_back();
                    out += "</" + name + '>';
                    if (name == tag.name) break;
                }
            }
        }
        i += tag.length;
        textStart = i;
    }
    flushText(html.size());
    while (!open.empty()) {
        out += "</" + open.back() + '>';
        open.pop_back();
    }
    return out;
}

// The text of inline XHTML without its tags (for titles).
std::string PlainOf(std::string_view xhtml) {
    std::string out;
    for (std::size_t i = 0; i < xhtml.size(); ++i) {
        if (xhtml[i] == '<') {
            const std::size_t end = xhtml.find('>', i);
            if (end == std::string_view::npos) break;
            i = end;
            continue;
        }
        out += xhtml[i];
    }
    return out;
}

std::vector<std::string_view> SplitCrLfLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

constexpr std::string_view kMarkerStart = "<!-- chapter file: ";
constexpr std::string_view kMarkerEnd = " -->";

bool MarkerPath(std::string_view line, std::string& path) {
    line = Trim(line);
    if (line.substr(0, kMarkerStart.size()) != kMarkerStart ||
        line.size() < kMarkerStart.size() + kMarkerEnd.size() ||
        line.substr(line.size() - kMarkerEnd.size()) != kMarkerEnd)
        return false;
    path =
        std::string(line.substr(kMarkerStart.size(), line.size() - kMarkerStart.size() - kMarkerEnd.size()));
    return true;
}

// ---- headings of a plain text ----

bool IsRoman(std::string_view w) {
    if (w.empty()) return false;
    for (char c : w)
        if (std::string_view("ivxlcdm").find(Lower(c)) == std::string_view::npos) return false;
    return true;
}

bool IsNumberWord(std::string_view w) {
    static constexpr std::string_view kWords[] = {
        "one",     "two",     "three",     "four",     "five",     "six",      "seven",
        "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen", "fourteen",
        "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty",   "thirty",
        "forty",   "fifty",   "first",     "second",   "third",    "fourth",   "fifth",
        "sixth",   "seventh", "eighth",    "ninth",    "tenth",    "last",     "the"};
    const std::string lower = LowerAscii(w);
    for (std::string_view k : kWords)
        if (lower.rfind(k, 0) == 0) return true;
    return false;
}

// "Chapter 12", "CHAPTER XII.", "BOOK ONE", "Part the First", "Prologue".
bool IsChapterHeading(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.size() > 80) return false;
    std::size_t i = 0;
    while (i < line.size() && std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
    const std::string first = LowerAscii(line.substr(0, i));
    static constexpr std::string_view kAlone[] = {"prologue",     "epilogue", "preface",
                                                  "introduction", "foreword", "afterword",
                                                  "contents",     "appendix", "conclusion"};
    for (std::string_view k : kAlone)
        if (first == k) return Trim(line.substr(i)).size() < 40;
    static constexpr std::string_view kNumbered[] = {"chapter", "book", "part",  "volume", "section",
                                                     "canto",   "act",  "scene", "letter", "stave"};
    if (std::find(std::begin(kNumbered), std::end(kNumbered), first) == std::end(kNumbered)) return false;
    std::string_view rest = Trim(line.substr(i));
    std::size_t j = 0;
    while (j < rest.size() && std::isalnum(static_cast<unsigned char>(rest[j]))) ++j;
    const std::string_view word = rest.substr(0, j);
    if (word.empty()) return false;
    const bool digits = std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits || IsRoman(word) || IsNumberWord(word);
}

bool IsAllCapitals(std::string_view line) {
    int letters = 0;
    for (unsigned char c : line) {
        if (c >= 'a' && c <= 'z') return false;
        if (c >= 'A' && c <= 'Z') ++letters;
    }
    return letters >= 2;
}

bool EndsSentence(std::string_view line) {
    line = Trim(line);
    return !line.empty() && std::string_view(".,;:").find(line.back()) != std::string_view::npos;
}

struct Block {
    enum Kind { Paragraph, Heading, Marker } kind = Paragraph;
    int level = 2;
    std::string xhtml;  // inline XHTML of the block
    std::string path;   // a marker's chapter file
};

// Blocks of a plain text. `convert` applies the tag table's marks.
std::vector<Block> TextBlocks(std::string_view text, const EpubWriteOptions& options) {
    // The whole text escaped, then its marks converted once (a mark may open
    // on one line and close on another); each paragraph is then made
    // well-formed on its own.
    std::string prepared = XmlEscape(text);
    if (options.convertMarks) prepared = options.convertMarks(std::move(prepared));
    const std::vector<std::string_view> lines = SplitCrLfLines(prepared);
    // How this book marks paragraphs: blank lines between blocks of several
    // lines (hard-wrapped), or one paragraph a line.
    std::size_t blocks = 0, inBlocks = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) continue;
        ++inBlocks;
        if (i == 0 || Trim(lines[i - 1]).empty()) ++blocks;
    }
    const bool wrapped = blocks >= 2 && 2 * inBlocks >= 3 * blocks;
    auto inlineOf = [](std::string_view raw) { return NormalizeInline(raw); };

    std::vector<Block> out;
    std::size_t blankRun = 2;  // the text's start counts as set apart
    bool afterHeading = false;
    std::string para;
    auto flush = [&] {
        if (!para.empty()) {
            Block b;
            b.xhtml = inlineOf(para);
            out.push_back(std::move(b));
            para.clear();
            afterHeading = false;
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.empty()) {
            flush();
            ++blankRun;
            continue;
        }
        const bool nextBlank = i + 1 >= lines.size() || Trim(lines[i + 1]).empty();
        const bool alone = para.empty() && nextBlank;
        const bool chapter = para.empty() && IsChapterHeading(line) && (nextBlank || line.size() < 30);
        const bool setApart = alone && blankRun >= 2 && line.size() <= 60 && !EndsSentence(line) &&
                              std::any_of(line.begin(), line.end(),
                                          [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        const bool subtitle =
            alone && afterHeading && line.size() <= 60 && (IsAllCapitals(line) || !EndsSentence(line));
        if (chapter || setApart || subtitle) {
            flush();
            Block b;
            b.kind = Block::Heading;
            b.level = chapter || !subtitle ? 2 : 3;
            b.xhtml = inlineOf(std::string(line));
            out.push_back(std::move(b));
            afterHeading = true;
            blankRun = 0;
            continue;
        }
        blankRun = 0;
        if (wrapped) {
            if (!para.empty()) para += ' ';
            para += line;
        } else {
            para = line;
            flush();
        }
    }
    flush();
    return out;
}

// Blocks of an HTML text in the editor's form: blank lines and block tags end
// paragraphs, a single line end is a <br>, <h1>..<h6> are headings.
std::vector<Block> HtmlBlocks(std::string_view text) {
    std::vector<Block> out;
    std::string para;
    int heading = 0;
    auto flush = [&] {
        const std::string x = NormalizeInline(para);
        std::string_view t = Trim(x);
        while (t.substr(0, 5) == "<br/>") t = Trim(t.substr(5));
        while (t.size() >= 5 && t.substr(t.size() - 5) == "<br/>") t = Trim(t.substr(0, t.size() - 5));
        if (!t.empty()) {
            Block b;
            if (heading > 0) {
                b.kind = Block::Heading;
                b.level = heading;
            }
            b.xhtml = std::string(t);
            out.push_back(std::move(b));
        }
        para.clear();
    };
    const std::vector<std::string_view> lines = SplitCrLfLines(text);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        std::string_view line = lines[li];
        std::string path;
        if (MarkerPath(line, path)) {
            flush();
            heading = 0;
            Block b;
            b.kind = Block::Marker;
            b.path = path;
            out.push_back(std::move(b));
            continue;
        }
        if (Trim(line).empty()) {
            if (heading == 0) flush();
            continue;
        }
        if (!para.empty() && heading == 0)
            para += "<br>";
        else if (!para.empty())
            para += ' ';
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '<') {
                const Tag tag = ParseTag(line.substr(i));
                if (tag.length > 0 && !tag.comment && IsBlockTag(tag.name)) {
                    const bool h = tag.name.size() == 2 && tag.name[0] == 'h' && tag.name[1] >= '1' &&
                                   tag.name[1] <= '6';
                    flush();
                    heading = (h && !tag.closing) ? tag.name[1] - '0' : 0;
                    i += tag.length;
                    continue;
                }
                if (tag.length > 0) {
                    para.append(line.substr(i, tag.length));
                    i += tag.length;
                    continue;
                }
            }
            para += line[i];
            ++i;
        }
    }
    flush();
    return out;
}

std::string TimeStamp(long long seconds) {
    std::time_t t = seconds != 0 ? static_cast<std::time_t>(seconds) : std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

std::string Language(const BookDetails& d) {
    return d.language.empty() ? "en" : d.language;
}

std::string ChapterFile(std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "text/ch%03zu.xhtml", index + 1);
    return name;
}

std::string XhtmlPage(std::string_view title, std::string_view lang, std::string_view css,
                      std::string_view body, bool nav = false) {
    std::string page;
    page.reserve(body.size() + 512);
    page += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n";
    page +=
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
        "xml:lang=\"";
    page += XmlEscape(lang);
    page += "\" lang=\"";
    page += XmlEscape(lang);
    page += "\">\n<head>\n<title>";
    page += XmlEscape(title);
    page += "</title>\n";
    if (!css.empty()) {
        page += "<link rel=\"stylesheet\" type=\"text/css\" href=\"";
        page += css;
        page += "\"/>\n";
    }
    page += "</head>\n<body";
    if (nav) page += " epub:type=\"frontmatter\"";
    page += ">\n";
    page += body;
    page += "</body>\n</html>\n";
    return page;
}

// ---- reading ----

std::string Where(const pugi::xml_parse_result& r, std::string_view bytes) {
    std::size_t line = 1, col = 1;
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, r.offset));
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "not well-formed XML at line " + std::to_string(line) + ", column " + std::to_string(col) + ": " +
           r.description();
}

void Parse(pugi::xml_document& doc, const std::string& bytes, const std::string& part) {
    // No DOCTYPE processing at all: pugixml expands no entity declarations,
    // so neither entity expansion nor external entities can reach anything.
    const pugi::xml_parse_result r = doc.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8);
    if (!r) throw EInvalidEpub(part + ": " + Where(r, bytes));
}

// The local name of an element ("dc:title" -> "title").
std::string_view LocalName(const pugi::xml_node& n) {
    std::string_view name = n.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& parent, std::string_view local) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && LocalName(n) == local) return n;
    return {};
}

std::string PercentDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// `href` taken relative to the folder of `base`, "." and ".." resolved.
// Throws EInvalidEpub for an absolute path or one that leaves the book.
std::string ResolvePath(std::string_view base, std::string_view href, const std::string& part) {
    std::string h = PercentDecode(href.substr(0, href.find('#')));
    if (h.empty() || h[0] == '/' || h.find(':') != std::string::npos || h.find('\\') != std::string::npos)
        throw EInvalidEpub(part + ": the path \"" + std::string(href) + "\" is absolute or leaves the book");
    std::vector<std::string> parts;
    const std::size_t slash = base.rfind('/');
    std::string joined = slash == std::string_view::npos ? h : std::string(base.substr(0, slash + 1)) + h;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string piece = joined.substr(start, end - start);
        if (piece == "..") {
            if (parts.empty())
                throw EInvalidEpub(part + ": the path \"" + std::string(href) +
                                   "\" is absolute or leaves the book");
            parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// Where the body's content starts and ends in a chapter file's bytes.
struct BodySpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

BodySpan FindBody(const std::string& bytes, const std::string& part) {
    pugi::xml_document doc;
    Parse(doc, bytes, part);
    const pugi::xml_node body = Child(doc.document_element(), "body");
    if (!body) throw EInvalidEpub(part + ": the chapter has no body");
    // offset_debug points at the element's name, just after its '<'.
    const std::ptrdiff_t at = body.offset_debug();
    const std::size_t open = bytes.find('>', at > 0 ? static_cast<std::size_t>(at) : 0);
    if (open == std::string::npos) throw EInvalidEpub(part + ": the chapter has no body");
    if (bytes[open - 1] == '/') return {open + 1, open + 1};  // <body/>
    const std::size_t close = bytes.rfind("</" + std::string(body.name()));
    if (close == std::string::npos || close < open)
        throw EInvalidEpub(part + ": the chapter's body is not closed");
    return {open + 1, close};
}

// A chapter body's content as editor text: CR LF lines, without the blank
// lines at its ends and without a line end after the last line.
std::string BodyText(std::string_view content) {
    std::vector<std::string_view> lines = SplitCrLfLines(content);
    std::size_t first = 0, last = lines.size();
    while (first < last && Trim(lines[first]).empty()) ++first;
    while (last > first && Trim(lines[last - 1]).empty()) --last;
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) out += kCrLf;
        std::string_view l = lines[i];
        while (!l.empty() && IsBlank(l.back())) l.remove_suffix(1);
        out += l;
    }
    return out;
}

// The text between one chapter marker and the next, as BodyText gives it.
std::vector<std::pair<std::string, std::string>> ChapterSegments(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> segments;
    std::string path;
    std::string current;
    bool open = false;
    for (std::string_view line : SplitCrLfLines(text)) {
        std::string p;
        if (MarkerPath(line, p)) {
            if (open) segments.emplace_back(path, BodyText(current));
            path = p;
            current.clear();
            open = true;
            continue;
        }
        if (!open) {
            if (Trim(line).empty()) continue;
            throw EInvalidEpub("The text before the first chapter marker has no chapter file");
        }
        current += line;
        current += kCrLf;
    }
    if (open) segments.emplace_back(path, BodyText(current));
    return segments;
}

std::string WithLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string TextOf(const pugi::xml_node& n) {
    return std::string(Trim(n.text().get()));
}

}  // namespace

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\r' && ch != '\n') break;
                out += ch;
        }
    }
    return out;
}

CoverImage CoverFromBytes(std::string bytes) {
    CoverImage cover;
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF) {
        cover.mediaType = "image/jpeg";
        cover.extension = "jpg";
    } else if (bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        cover.mediaType = "image/png";
        cover.extension = "png";
    } else {
        throw EInvalidEpub("The cover is no JPEG or PNG picture");
    }
    cover.bytes = std::move(bytes);
    return cover;
}

std::string BookIdentifier(std::string_view title, std::string_view author) {
    auto fnv = [](std::string_view s, std::uint64_t h) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
        return h;
    };
    std::string key(title);
    key += '\x1f';
    key += author;
    std::uint64_t a = fnv(key, 0xcbf29ce484222325ull);
    std::uint64_t b = fnv(key, a ^ 0x9e3779b97f4a7c15ull);
    unsigned char bytes[16];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(a >> (56 - 8 * i));
    for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<unsigned char>(b >> (56 - 8 * i));
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x80);  // version 8
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant
    char out[64];
    std::snprintf(out, sizeof out,
                  "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                  bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return out;
}

std::string ChapterMarker(std::string_view path) {
    return std::string(kMarkerStart) + std::string(path) + std::string(kMarkerEnd);
}

bool IsEpubText(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string path;
    return MarkerPath(text.substr(0, end), path);
}

std::vector<EpubChapter> SplitChapters(std::string_view text, const EpubWriteOptions& options) {
    const std::vector<Block> blocks = options.html ? HtmlBlocks(text) : TextBlocks(text, options);
    std::vector<EpubChapter> chapters;
    for (const Block& b : blocks) {
        // A marker, or a heading of the first two levels, opens a chapter;
        // a subtitle (a lower heading) stays with the heading above it.
        const bool opens = b.kind == Block::Marker || (b.kind == Block::Heading && b.level <= 2);
        if (chapters.empty() || (opens && !chapters.back().body.empty())) chapters.emplace_back();
        EpubChapter& ch = chapters.back();
        if (b.kind == Block::Marker) continue;
        if (b.kind == Block::Heading) {
            const int level = std::clamp(b.level, 1, 6);
            const std::string tag = "h" + std::to_string(level);
            ch.body += "<" + tag + ">" + b.xhtml + "</" + tag + ">\n";
            if (ch.title.empty()) ch.title = std::string(Trim(PlainOf(b.xhtml)));
        } else {
            ch.body += "<p>" + b.xhtml + "</p>\n";
        }
    }
    // Chapters left empty by markers with nothing after them go.
    chapters.erase(
        std::remove_if(chapters.begin(), chapters.end(), [](const EpubChapter& c) { return c.body.empty(); }),
        chapters.end());
    if (chapters.empty()) chapters.push_back({"", "<p></p>\n"});
    return chapters;
}

std::string WriteEpub(std::string_view text, const BookDetails& details, const EpubWriteOptions& options) {
    const std::vector<EpubChapter> chapters = SplitChapters(text, options);
    const std::string lang = Language(details);
    const std::string title = details.title.empty() ? "Untitled" : details.title;
    const std::string id =
        details.identifier.empty() ? BookIdentifier(title, details.author) : details.identifier;

    ZipWriter zip;
    zip.mtime = 946684800;  // 2000-01-01: a book saved twice differs only in what changed
    zip.Add("mimetype", "application/epub+zip", true);
    zip.Add("META-INF/container.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
            "  <rootfiles>\n"
            "    <rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
            "  </rootfiles>\n"
            "</container>\n");

    std::string manifest, spine, navList, navPoints;
    manifest +=
        "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n";
    manifest += "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n";
    manifest += "    <item id=\"css\" href=\"epub.css\" media-type=\"text/css\"/>\n";
    int playOrder = 0;
    if (options.cover != nullptr) {
        const std::string image = "images/cover." + options.cover->extension;
        manifest += "    <item id=\"cover-image\" href=\"" + image + "\" media-type=\"" +
                    options.cover->mediaType + "\" properties=\"cover-image\"/>\n";
        manifest +=
            "    <item id=\"cover\" href=\"text/cover.xhtml\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "    <itemref idref=\"cover\"/>\n";
        zip.Add("OEBPS/" + image, options.cover->bytes);
        zip.Add("OEBPS/text/cover.xhtml", XhtmlPage(title, lang, "../epub.css",
                                                    "<div class=\"cover\"><img src=\"../" + image +
                                                        "\" alt=\"" + XmlEscape(title) + "\"/></div>\n"));
    }
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const std::string file = ChapterFile(i);
        const std::string idref = "ch" + std::to_string(i + 1);
        const std::string label = chapters[i].title.empty()
                                      ? (i == 0 ? title : "Part " + std::to_string(i + 1))
                                      : chapters[i].title;
        manifest +=
            "    <item id=\"" + idref + "\" href=\"" + file + "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "    <itemref idref=\"" + idref + "\"/>\n";
        navList += "      <li><a href=\"" + file + "\">" + XmlEscape(label) + "</a></li>\n";
        ++playOrder;
        navPoints += "    <navPoint id=\"np" + std::to_string(playOrder) + "\" playOrder=\"" +
                     std::to_string(playOrder) + "\">\n      <navLabel><text>" + XmlEscape(label) +
                     "</text></navLabel>\n      <content src=\"" + file + "\"/>\n    </navPoint>\n";
        zip.Add("OEBPS/" + file, XhtmlPage(label, lang, "../epub.css", chapters[i].body));
    }
    zip.Add("OEBPS/nav.xhtml",
            XhtmlPage(title, lang, "epub.css",
                      "<nav epub:type=\"toc\" id=\"toc\">\n    <h1>Contents</h1>\n    <ol>\n" + navList +
                          "    </ol>\n</nav>\n"));
    zip.Add("OEBPS/toc.ncx",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"" +
                XmlEscape(lang) + "\">\n  <head>\n    <meta name=\"dtb:uid\" content=\"" + XmlEscape(id) +
                "\"/>\n    <meta name=\"dtb:depth\" content=\"1\"/>\n    <meta name=\"dtb:totalPageCount\" "
                "content=\"0\"/>\n    <meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n  </head>\n"
                "  <docTitle><text>" +
                XmlEscape(title) + "</text></docTitle>\n  <navMap>\n" + navPoints + "  </navMap>\n</ncx>\n");
    zip.Add("OEBPS/epub.css", options.css);

    std::string opf;
    opf += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    opf +=
        "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"bookid\" "
        "xml:lang=\"" +
        XmlEscape(lang) + "\">\n";
    opf += "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    opf += "    <dc:identifier id=\"bookid\">" + XmlEscape(id) + "</dc:identifier>\n";
    opf += "    <dc:title>" + XmlEscape(title) + "</dc:title>\n";
    if (!details.author.empty()) opf += "    <dc:creator>" + XmlEscape(details.author) + "</dc:creator>\n";
    opf += "    <dc:language>" + XmlEscape(lang) + "</dc:language>\n";
    opf += "    <meta property=\"dcterms:modified\">" + TimeStamp(options.modified) + "</meta>\n";
    if (options.cover != nullptr) opf += "    <meta name=\"cover\" content=\"cover-image\"/>\n";
    opf += "  </metadata>\n  <manifest>\n" + manifest + "  </manifest>\n  <spine toc=\"ncx\">\n" + spine +
           "  </spine>\n</package>\n";
    zip.Add("OEBPS/content.opf", opf);
    return zip.Finish();
}

EpubBook ReadEpub(std::string bytes) {
    auto package = std::make_shared<EpubPackage>();
    package->bytes = std::move(bytes);
    std::unique_ptr<ZipReader> zip;
    try {
        zip = std::make_unique<ZipReader>(package->bytes, kEpubMaxParts);
    } catch (const EBadZip& e) {
        throw EInvalidEpub(std::string("The book is no EPUB: ") + e.what());
    }
    auto read = [&](const std::string& name) {
        const std::size_t index = zip->Find(name);
        if (index == ZipReader::npos) throw EInvalidEpub(name + ": the part is missing from the book");
        try {
            return zip->Read(index, kEditorCapacity);
        } catch (const EOutOfCapacity&) {
            throw EInvalidEpub(name + ": the part is larger than the editor can hold");
        } catch (const EBadZip& e) {
            throw EInvalidEpub(e.what());
        }
    };
    if (zip->Find("META-INF/encryption.xml") != ZipReader::npos) {
        pugi::xml_document enc;
        const std::string encBytes = read("META-INF/encryption.xml");
        Parse(enc, encBytes, "META-INF/encryption.xml");
        // Font obfuscation alone leaves the text readable; anything else is DRM.
        for (pugi::xml_node data : enc.document_element().children()) {
            const pugi::xml_node method = Child(data, "EncryptionMethod");
            const std::string_view algorithm = method.attribute("Algorithm").value();
            if (algorithm != "http://www.idpf.org/2008/embedding" &&
                algorithm != "http://ns.adobe.com/pdf/enc#RC")
                throw EInvalidEpub("This book is encrypted");
        }
    }
    const std::string containerBytes = read("META-INF/container.xml");
    pugi::xml_document container;
    Parse(container, containerBytes, "META-INF/container.xml");
    const pugi::xml_node rootfile = Child(Child(container.document_element(), "rootfiles"), "rootfile");
    const std::string_view fullPath = rootfile.attribute("full-path").value();
    if (fullPath.empty()) throw EInvalidEpub("META-INF/container.xml: no package document is named");
    package->opfPath = ResolvePath("", fullPath, "META-INF/container.xml");

    const std::string opfBytes = read(package->opfPath);
    pugi::xml_document opf;
    Parse(opf, opfBytes, package->opfPath);
    const pugi::xml_node root = opf.document_element();
    const pugi::xml_node metadata = Child(root, "metadata");
    BookDetails details;
    details.title = TextOf(Child(metadata, "title"));
    details.author = TextOf(Child(metadata, "creator"));
    details.language = TextOf(Child(metadata, "language"));
    const std::string_view uid = root.attribute("unique-identifier").value();
    for (pugi::xml_node n = metadata.first_child(); n; n = n.next_sibling())
        if (LocalName(n) == "identifier" && (uid.empty() || uid == n.attribute("id").value())) {
            details.identifier = TextOf(n);
            break;
        }
    std::map<std::string, std::pair<std::string, std::string>> items;  // id -> href, media type
    for (pugi::xml_node item = Child(root, "manifest").first_child(); item; item = item.next_sibling())
        if (LocalName(item) == "item")
            items[item.attribute("id").value()] = {item.attribute("href").value(),
                                                   item.attribute("media-type").value()};

    std::string text;
    for (pugi::xml_node ref = Child(root, "spine").first_child(); ref; ref = ref.next_sibling()) {
        if (LocalName(ref) != "itemref") continue;
        const auto it = items.find(ref.attribute("idref").value());
        if (it == items.end())
            throw EInvalidEpub(package->opfPath + ": the spine names \"" +
                               std::string(ref.attribute("idref").value()) +
                               "\", which the manifest does not list");
        const std::string path = ResolvePath(package->opfPath, it->second.first, package->opfPath);
        const std::string chapter = read(path);
        const BodySpan span = FindBody(chapter, path);
        const std::string body =
            BodyText(std::string_view(chapter).substr(span.begin, span.end - span.begin));
        if (text.size() + body.size() > kEditorCapacity)
            throw EInvalidEpub(path + ": the book is larger than the editor can hold");
        text += ChapterMarker(path);
        text += kCrLf;
        text += body;
        if (!body.empty()) text += kCrLf;
        package->chapterPaths.push_back(path);
        package->chapterTexts.push_back(body);
    }
    if (package->chapterPaths.empty()) throw EInvalidEpub(package->opfPath + ": the spine lists no chapter");
    package->details = details;
    EpubBook book;
    book.details = details;
    book.text = std::move(text);
    book.package = std::move(package);
    return book;
}

std::string RewriteEpub(const EpubPackage& package, std::string_view text, const BookDetails& details) {
    ZipReader zip(package.bytes, kEpubMaxParts);
    std::map<std::string, std::string> changed;  // path -> new bytes
    for (const auto& [path, body] : ChapterSegments(text)) {
        const auto at = std::find(package.chapterPaths.begin(), package.chapterPaths.end(), path);
        if (at == package.chapterPaths.end())
            throw EInvalidEpub(path + ": the book has no such chapter file");
        const std::size_t k = static_cast<std::size_t>(at - package.chapterPaths.begin());
        if (body == package.chapterTexts[k]) continue;
        const std::string original = zip.Read(zip.Find(path), kEditorCapacity);
        const BodySpan span = FindBody(original, path);
        std::string page = original.substr(0, span.begin);
        page += '\n';
        page += WithLf(body);
        page += '\n';
        page += original.substr(span.end);
        pugi::xml_document check;
        Parse(check, page, path);
        changed[path] = std::move(page);
    }
    const BookDetails& was = package.details;
    if (details.title != was.title || details.author != was.author || details.language != was.language) {
        pugi::xml_document opf;
        const std::string opfBytes = zip.Read(zip.Find(package.opfPath), kEditorCapacity);
        opf.load_buffer(opfBytes.data(), opfBytes.size(),
                        pugi::parse_default | pugi::parse_declaration | pugi::parse_comments,
                        pugi::encoding_utf8);
        pugi::xml_node metadata = Child(opf.document_element(), "metadata");
        auto set = [&](std::string_view local, const std::string& qname, const std::string& value) {
            pugi::xml_node n = Child(metadata, local);
            if (value.empty() && !n) return;
            if (!n) n = metadata.append_child(qname.c_str());
            n.text().set(value.c_str());
        };
        set("title", "dc:title", details.title);
        set("creator", "dc:creator", details.author);
        set("language", "dc:language", Language(details));
        for (pugi::xml_node n = metadata.first_child(); n; n = n.next_sibling())
            if (std::string_view(n.attribute("property").value()) == "dcterms:modified")
                n.text().set(TimeStamp(0).c_str());
        struct Sink : pugi::xml_writer {
            std::string out;
            void write(const void* data, std::size_t size) override {
                out.append(static_cast<const char*>(data), size);
            }
        } sink;
        opf.save(sink, "  ", pugi::format_default, pugi::encoding_utf8);
        changed[package.opfPath] = std::move(sink.out);
    }
    ZipWriter out;
    out.mtime = 946684800;
    out.Add("mimetype", "application/epub+zip", true);
    for (std::size_t i = 0; i < zip.Count(); ++i) {
        const std::string& name = zip.Name(i);
        if (name == "mimetype" || name.empty() || name.back() == '/') continue;
        const auto it = changed.find(name);
        if (it != changed.end())
            out.Add(name, it->second);
        else
            out.Add(name, zip.Read(i, kEditorCapacity));
    }
    return out.Finish();
}

std::string EpubTextToPlain(std::string_view text) {
    std::string out;
    std::string line;
    auto flush = [&] {
        std::string_view t = Trim(line);
        if (!t.empty()) {
            out += t;
            out += kCrLf;
        }
        line.clear();
    };
    auto addText = [&](std::string_view s) {
        std::string decoded;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '&') {
                std::uint32_t c = 0;
                const std::size_t n = ParseReference(s.substr(i), c);
                if (n > 0) {
                    AppendUtf8(decoded, c);
                    i += n - 1;
                    continue;
                }
            }
            decoded += s[i];
        }
        for (char c : decoded) {
            if (IsBlank(c)) {
                if (!line.empty() && line.back() != ' ') line += ' ';
            } else {
                line += c;
            }
        }
    };
    for (std::string_view l : SplitCrLfLines(text)) {
        std::string path;
        if (MarkerPath(l, path)) {
            flush();
            continue;
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < l.size();) {
            if (l[i] == '<') {
                const Tag tag = ParseTag(l.substr(i));
                if (tag.length > 0) {
                    addText(l.substr(start, i - start));
                    if (tag.name == "br" || (!tag.comment && IsBlockTag(tag.name))) flush();
                    i += tag.length;
                    start = i;
                    continue;
                }
            }
            ++i;
        }
        addText(l.substr(start));
        if (!line.empty() && line.back() != ' ') line += ' ';
    }
    flush();
    return out;
}

}  // namespace varnel
