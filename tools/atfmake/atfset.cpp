/*
 * Turns the text description of an animation set into tracks, definitions and triggers, and turns
 * those into the bytes of the file. AtfSet_Parse works line by line and resolves names to indices
 * at once, so a track has to be declared before a trigger uses it. AtfSet_Encode writes the lists
 * in their stored order, which keeps those indices valid in the file. AtfSet_OutputPath is
 * independent of both and only works out where the file goes.
 */
#include "tools/atfmake/atfset.h"

#include <bit>
#include <cstdlib>
#include <sstream>

#include "base/endian.h"
#include "engine/core/datacache.h"
#include "os/win32/path.h"

namespace {

// The whole text has to be used up, so "1.5s" is refused. The output is overwritten even when the
// result is false.
bool Number(const std::string& text, f32* out) {
    char* end = nullptr;
    *out = std::strtof(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

// Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8.
bool Integer(const std::string& text, i64* out) {
    char* end = nullptr;
    *out = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && end && *end == '\0';
}

bool ParseTrackFlag(const std::string& word, AtfTrack* track) {
    const size_t equals = word.find('=');
    // Without '=' the key is the whole word and the value is empty, so a bare "value" fails in
    // Integer and ends up refused.
    const std::string key = word.substr(0, equals), value = equals == std::string::npos ? "" : word.substr(equals + 1);
    i64 n = 0;
    if (word == "noblend") track->trackFlags |= 1;
    else if (word == "lights") track->trackFlags |= 2;
    else if (key == "sceneflags" && Integer(value, &n) && n >= 0 && n <= 0xFFFFFFFF) track->sceneFlags = static_cast<u32>(n);
    else if (key == "value" && Integer(value, &n) && n >= 0 && n <= 0xFFFFFFFF) track->value = static_cast<u32>(n);
    else if (key != "blend" || !Number(value, &track->blendTime) || track->blendTime < 0.0f) return false;
    return true;
}

// The carriage return is in the list because getline leaves it on lines that end in CRLF.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

void PutWord(std::vector<u8>* out, u32 v) {
    out->resize(out->size() + 4);
    LE_WriteU32(out->data() + out->size() - 4, v);
}

// Length, characters, a terminator and zeros up to 4 x ((L + 1) / 4 + 1) bytes.
void PutString(std::vector<u8>* out, const std::string& text) {
    PutWord(out, static_cast<u32>(text.size()));
    // There is always at least one zero: 2 characters take 4 bytes, while 3 take 8, since (3 + 1)
    // / 4 + 1 is 2. The length word before them counts the characters only.
    const size_t padded = 4 * ((text.size() + 1) / 4 + 1);
    out->insert(out->end(), text.begin(), text.end());
    out->insert(out->end(), padded - text.size(), 0);
}

}  // namespace

// Adds to the set without clearing it, and on failure the lines before the bad one stay in it.
// Blank and comment lines count towards the line number in the error.
bool AtfSet_Parse(const std::string& text, AtfSet* set, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    for (u32 number = 1; std::getline(lines, line); ++number) {
        // The cut is made before the words are split, so a definition cannot contain '#'.
        const size_t hash = line.find('#');
        std::istringstream words(hash == std::string::npos ? line : line.substr(0, hash));
        std::string command;
        if (!(words >> command)) continue;
        const auto fail = [&](const std::string& reason) {
            *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        if (command == "track") {
            AtfTrack track;
            if (!(words >> track.name >> track.scene)) return fail("a track needs a name and a scene");
            for (std::string word; words >> word;)
                if (!ParseTrackFlag(word, &track)) return fail("unknown track flag \"" + word + "\"");
            for (const AtfTrack& other : set->tracks)
                if (other.name == track.name) return fail("track \"" + track.name + "\" is given twice");
            set->tracks.push_back(track);
        } else if (command == "trigger") {
            std::string trackName, node, start, end, rest;
            if (!(words >> trackName >> node >> start >> end)) return fail("a trigger needs a track, node, start and end");
            // Takes the rest of the line as it stands, so a definition may hold blanks between its
            // words.
            std::getline(words, rest);
            const std::string definition = Trimmed(rest);
            if (definition.empty()) return fail("a trigger needs a definition");
            AtfTrigger trigger{};
            i64 index = 0;
            if (!Integer(node, &index) || index < -1 || index > 0x7FFFFFFF) return fail("bad node index \"" + node + "\"");
            trigger.node = static_cast<i32>(index);
            if (!Number(start, &trigger.start) || !Number(end, &trigger.end) || trigger.end < trigger.start)
                return fail("bad time span");
            // The list size stands for "not found", as no index can reach it. Track names are
            // unique by now, so at most one matches.
            trigger.track = static_cast<u32>(set->tracks.size());
            for (u32 i = 0; i < set->tracks.size(); ++i)
                if (set->tracks[i].name == trackName) trigger.track = i;
            if (trigger.track == set->tracks.size()) return fail("unknown track \"" + trackName + "\"");
            // The size is also the index a new definition gets when it is appended below. Two
            // triggers with the same text share index 0, and a different one after them gets 1.
            trigger.definition = static_cast<u32>(set->definitions.size());
            for (u32 i = 0; i < set->definitions.size(); ++i)
                if (set->definitions[i] == definition) trigger.definition = i;
            if (trigger.definition == set->definitions.size()) set->definitions.push_back(definition);
            set->triggers.push_back(trigger);
        } else {
            return fail("unknown command \"" + command + "\"");
        }
    }
    return true;
}

std::vector<u8> AtfSet_Encode(const AtfSet& set) {
    std::vector<u8> out;
    PutWord(&out, static_cast<u32>(set.tracks.size()));
    for (const AtfTrack& track : set.tracks) {
        PutWord(&out, track.sceneFlags);
        PutWord(&out, track.trackFlags);
        PutString(&out, track.scene);
        PutString(&out, track.name);
        PutWord(&out, track.value);
        PutWord(&out, std::bit_cast<u32>(track.blendTime));
    }
    PutWord(&out, static_cast<u32>(set.definitions.size()));
    for (const std::string& definition : set.definitions) PutString(&out, definition);
    // No trigger count is written: the records of five words each run to the end of the data. Node
    // -1 is stored as 0xFFFFFFFF.
    for (const AtfTrigger& trigger : set.triggers) {
        PutWord(&out, trigger.track);
        PutWord(&out, trigger.definition);
        PutWord(&out, static_cast<u32>(trigger.node));
        PutWord(&out, std::bit_cast<u32>(trigger.start));
        PutWord(&out, std::bit_cast<u32>(trigger.end));
    }
    return out;
}

// The name first becomes a path inside the data cache, then that path under the game folder
// becomes a host path. If either step fails the result is empty, which the caller has to check.
std::string AtfSet_OutputPath(const std::string& gameDir, const std::string& logicalName) {
    char cachePath[256];
    if (!Cache_MakePath(cachePath, sizeof(cachePath), logicalName.c_str(), 1, "atf")) return {};
    char hostPath[4096];
    if (!Os_ResolvePath((gameDir + "\\" + cachePath).c_str(), hostPath, sizeof(hostPath))) return {};
    return hostPath;
}
