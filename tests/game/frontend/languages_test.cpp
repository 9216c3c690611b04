// The sample's texts in each language it ships: every translation has the
// English texts' keys, and every letter it uses is in the fonts that draw
// the texts.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/types.h"

namespace {

const char* const kTranslations[] = {"german", "french", "spanish", "italian"};
const char* const kLoadingFolders[] = {"German", "French", "Spanish", "Italian"};
const char* const kTextFonts[] = {"PC/PC_Font01", "PC/PC_Font02", "PC/PC_Font03", "Karts/QZ_KartFont"};

std::string Read(const std::string& path) {
    std::ifstream file(ORX_SOURCE_DIR "/data/" + path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The keys of a text file's name=text lines, in order, in capitals.
std::vector<std::string> Keys(const std::string& text) {
    std::vector<std::string> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        std::string key;
        for (char c : line.substr(0, equals))
            if (c != ' ') key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        keys.push_back(key);
    }
    return keys;
}

// The codes of the UTF-8 characters of a text; a malformed byte is 0xFFFF.
std::vector<u32> Codes(const std::string& text) {
    std::vector<u32> codes;
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t k) { return static_cast<u8>(k < text.size() ? text[k] : 0); };
        const u8 lead = byte(i);
        if (lead < 0x80) {
            codes.push_back(lead);
            ++i;
        } else if ((lead & 0xE0) == 0xC0 && (byte(i + 1) & 0xC0) == 0x80) {
            codes.push_back((lead & 0x1Fu) << 6 | (byte(i + 1) & 0x3Fu));
            i += 2;
        } else if ((lead & 0xF0) == 0xE0 && (byte(i + 1) & 0xC0) == 0x80 && (byte(i + 2) & 0xC0) == 0x80) {
            codes.push_back((lead & 0x0Fu) << 12 | (byte(i + 1) & 0x3Fu) << 6 | (byte(i + 2) & 0x3Fu));
            i += 3;
        } else {
            codes.push_back(0xFFFF);
            ++i;
        }
    }
    return codes;
}

// The characters of a font description: its "range" and "characters" lines.
std::set<u32> FontCodes(const std::string& description) {
    std::set<u32> codes;
    std::istringstream lines(description);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("characters ", 0) == 0) {
            for (u32 code : Codes(line.substr(11))) codes.insert(code);
        } else if (line.rfind("range ", 0) == 0) {
            std::istringstream values(line.substr(6));
            u32 first = 0, last = 0;
            values >> first >> last;
            for (u32 code = first; code <= last; ++code) codes.insert(code);
        }
    }
    return codes;
}

TEST(Languages, EveryTranslationHasTheEnglishKeysInTheirOrder) {
    const std::vector<std::string> english = Keys(Read("language/english.txt"));
    ASSERT_GT(english.size(), 200u);
    for (const char* language : kTranslations) {
        // The order matters where a key repeats: its texts are its variants.
        EXPECT_EQ(Keys(Read(std::string("language/") + language + ".txt")), english) << language;
        EXPECT_EQ(Read(std::string("language/PC/") + language + "_PC.txt"), Read("language/PC/english_PC.txt"))
            << language;
    }
}

TEST(Languages, TheTextFontsHaveEveryLetterOfTheTranslations) {
    std::set<u32> used;
    for (const char* language : kTranslations)
        for (u32 code : Codes(Read(std::string("language/") + language + ".txt"))) used.insert(code);
    for (const char* folder : kLoadingFolders)
        for (u32 code : Codes(Read(std::string("language/Game/") + folder + "/Loading.tdf"))) used.insert(code);
    ASSERT_TRUE(used.count(0xFC)) << "no translation was read";  // u with two dots
    for (const char* name : kTextFonts) {
        const std::set<u32> font = FontCodes(Read(std::string("Fonts/") + name + ".metd"));
        for (u32 code : used) {
            if (code >= 32) {
                EXPECT_TRUE(font.count(code)) << name << " has no character " << code;
            }
        }
    }
}

}  // namespace

namespace {

// The text fonts take turns on a line (the help line, the secondary items,
// the menus' shimmering lines): drawn in one face they keep the line's look;
// the turns of a plain face among bold ones made it flicker.
TEST(Languages, TheTextFontsThatTakeTurnsShareOneFace) {
    const auto face = [](const std::string& description) {
        std::istringstream lines(description);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("font ", 0) == 0) return line.substr(5);
        return std::string();
    };
    const std::string first = face(Read("Fonts/PC/PC_Font01.metd"));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(face(Read("Fonts/PC/PC_Font02.metd")), first);
    EXPECT_EQ(face(Read("Fonts/PC/PC_Font03.metd")), first);
}

}  // namespace
