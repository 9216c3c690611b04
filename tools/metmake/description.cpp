/*
 * Parses a font description line by line into a MetdFont and stops at the first fault with its
 * line number. Metd_Parse cuts and trims the lines and skips blank ones and comments; Apply
 * carries out one setting and returns the reason of a fault, or an empty string. Characters enter
 * the font through AddCode alone, which keeps the codes and their shapes in step. Settings that
 * must be present are checked only after the last line, so their order is free, except that a
 * shape needs its character to be listed before it.
 */
#include "tools/metmake/description.h"

#include <algorithm>
#include <charconv>

namespace {

// Characters a font can hold: strings have at most two bytes a character,
// and control characters are no glyphs.
constexpr u32 FirstCode = 32;
constexpr u32 MaxCode = 0xFFFF;
constexpr i32 MaxPageSide = 4096;

// The carriage return is stripped at the back only, so that lines ending in CR LF parse like those
// ending in LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The next blank-separated word, taken off the front.
std::string_view Word(std::string_view* rest) {
    *rest = Trim(*rest);
    // Without a further blank the search gives npos, which the minimum turns into the rest of the
    // text. At the end of the line the word is empty, and callers stop on that.
    const std::size_t end = std::min(rest->find_first_of(" \t"), rest->size());
    const std::string_view word = rest->substr(0, end);
    rest->remove_prefix(end);
    return word;
}

bool Integer(std::string_view word, i32* value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value);
    // The whole word has to be used up: "12" passes, while "12px" stops at the p and fails, as
    // does an empty word.
    return ec == std::errc() && end == word.data() + word.size();
}

// One UTF-8 character taken off the front; false for a malformed one.
bool TakeUtf8(std::string_view* text, u32* code) {
    const auto* s = reinterpret_cast<const u8*>(text->data());
    const std::size_t size = text->size();
    // The number of bytes after the first, read from its high bits; 4 stands for a byte that can't
    // begin a character. The text must not be empty, as its first byte is read unchecked.
    const u32 extra = s[0] < 0x80 ? 0 : (s[0] & 0xE0) == 0xC0 ? 1 : (s[0] & 0xF0) == 0xE0 ? 2 : (s[0] & 0xF8) == 0xF0 ? 3 : 4;
    if (extra == 4 || extra >= size) return false;
    // The mask keeps the lead byte's payload: 5 bits with one byte to follow, 4 with two, 3 with
    // three. E2 82 AC gives 2, then 0x82, then 0x20AC.
    u32 value = extra == 0 ? s[0] : s[0] & (0x3F >> extra);
    for (u32 i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) return false;
        value = value << 6 | (s[i] & 0x3F);
    }
    static constexpr u32 smallest[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses characters written longer than needed, such as C0 80 for 0, and surrogates. The
    // upper limit is left to the callers, which compare with MaxCode.
    if (value < smallest[extra] || (value >= 0xD800 && value <= 0xDFFF)) return false;
    text->remove_prefix(extra + 1);
    *code = value;
    return true;
}

void AddCode(MetdFont* font, u32 code) {
    // Both lists grow together, so an index found in one is valid in the other. A new character
    // starts out with its own image.
    if (std::find(font->codes.begin(), font->codes.end(), code) == font->codes.end()) {
        font->codes.push_back(code);
        font->shapes.push_back(code);
    }
}

// One character as a whole word, or false.
bool OneCharacter(std::string_view word, u32* code) {
    // The word is a copy, so taking a character off it leaves the caller's view alone. If anything
    // remains, the word held more than one.
    return !word.empty() && TakeUtf8(&word, code) && word.empty() && *code >= FirstCode && *code <= MaxCode;
}

// Applies one line; the reason of a fault, or empty.
std::string Apply(std::string_view line, MetdFont* font) {
    std::string_view rest = line;
    const std::string_view keyword = Word(&rest);
    if (keyword == "characters") {
        // One blank separates the keyword from the characters.
        std::string_view text = line.substr(keyword.size());
        // Only one blank goes, so a second one is itself a character: with two blanks before "AB",
        // the codes are 32, 65 and 66.
        if (!text.empty()) text.remove_prefix(1);
        if (text.empty()) return "no characters";
        while (!text.empty()) {
            u32 code;
            if (!TakeUtf8(&text, &code)) return "malformed UTF-8";
            if (code < FirstCode || code > MaxCode) return "a character outside codes 32 to 65535";
            AddCode(font, code);
        }
        return {};
    }
    // The "characters" case has returned by now, so '#' can be a character there and starts a
    // comment everywhere else.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    std::vector<std::string_view> values;
    for (std::string_view word = Word(&rest); !word.empty(); word = Word(&rest)) values.push_back(word);
    i32 a = 0, b = 0;
    if (keyword == "font") {
        if (values.size() != 1) return "font takes one file name";
        font->fontFile = values[0];
    } else if (keyword == "size") {
        // The count is tested first, because values[0] may be read only if there is a value.
        if (values.size() != 1 || !Integer(values[0], &a) || a < 4 || a > 256) return "size takes 4 to 256 pixels";
        font->pixelSize = a;
    } else if (keyword == "format") {
        if (values.size() != 1 || !Integer(values[0], &a) || (a != 1 && a != 2)) return "format is 1 or 2";
        font->format = a;
    } else if (keyword == "page") {
        if (values.size() != 2 || !Integer(values[0], &a) || !Integer(values[1], &b) || a < 8 || b < 8 ||
            a > MaxPageSide || b > MaxPageSide)
            return "page takes a width and a height of 8 to 4096";
        font->pageWidth = a;
        font->pageHeight = b;
    } else if (keyword == "range") {
        if (values.size() != 2 || !Integer(values[0], &a) || !Integer(values[1], &b) || a < i32{FirstCode} || b < a ||
            static_cast<u32>(b) > MaxCode)
            return "range takes two codes from 32 to 65535, the first not above the second";
        for (i32 code = a; code <= b; ++code) AddCode(font, static_cast<u32>(code));
    } else if (keyword == "shape") {
        u32 code = 0, other = 0;
        if (values.size() != 2 || !OneCharacter(values[0], &code) || !OneCharacter(values[1], &other))
            return "shape takes two characters";
        const auto at = std::find(font->codes.begin(), font->codes.end(), code);
        // Only the first character has to be in the font. The second one merely lends its image
        // and needs no entry of its own.
        if (at == font->codes.end()) return "shape of a character not given before";
        font->shapes[static_cast<std::size_t>(at - font->codes.begin())] = other;
    } else {
        return "unknown setting \"" + std::string(keyword) + "\"";
    }
    return {};
}

}  // namespace

bool Metd_Parse(std::string_view text, MetdFont* font, MetdError* error) {
    *font = MetdFont{};
    u32 number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // The last line may lack a line feed; the minimum keeps the removal within the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        const std::string_view content = Trim(line);
        if (content.empty() || content.front() == '#') continue;
        const std::string reason = Apply(content, font);
        if (!reason.empty()) {
            *error = {number, reason};
            return false;
        }
    }
    const char* missing = font->fontFile.empty() ? "no font file"
                          : font->pixelSize == 0 ? "no size"
                          : font->codes.empty()  ? "no characters"
                                                 : nullptr;
    if (missing) {
        *error = {number, missing};
        return false;
    }
    return true;
}
