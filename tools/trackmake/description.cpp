/*
 * Reads track and theme text into plain structs, or refuses it with a line number and a reason.
 * ForEachSetting splits the text into lines and hands each keyword, with a stream holding the rest
 * of its line, to the callback of Track_Parse or Theme_Parse, which stores the values straight
 * into the caller's struct. A null result from the callback means the line is accepted. After the
 * last line both parsers check what no single line can show, such as a missing theme or sky. A
 * refused text leaves the settings read before the refusal in the struct.
 */
#include "tools/trackmake/description.h"

#include <functional>
#include <sstream>

namespace {

// Calls `setting` for each line with a keyword; stops at the first refusal
// and fills `error` with its line.
bool ForEachSetting(std::string_view text, TrackError* error,
                    const std::function<const char*(const std::string&, std::istringstream&)>& setting) {
    std::istringstream lines{std::string(text)};
    std::string line;
    u32 number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the reported number is the line's
        // place in the text, from 1.
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream values(line.substr(0, line.find('#')));
        std::string key;
        if (!(values >> key)) continue;
        if (const char* reason = setting(key, values)) {
            error->line = number;
            error->reason = reason;
            return false;
        }
    }
    return true;
}

bool ReadPositive(std::istringstream& values, f32* out) { return (values >> *out) && *out > 0; }

// Channels are written as they are read, so a refusal can leave the colour partly changed.
bool ReadColour(std::istringstream& values, i32 (&colour)[3]) {
    for (i32& c : colour)
        if (!(values >> c) || c < 0 || c > 255) return false;
    return true;
}

}  // namespace

// Points and places are appended and single settings overwritten, so the last of a repeated
// keyword wins and the track should come in fresh. The error is written only on failure.
bool Track_Parse(std::string_view text, TrackDescription* track, TrackError* error) {
    const bool read = ForEachSetting(text, error, [&](const std::string& key, std::istringstream& values) -> const char* {
        if (key == "theme") {
            if (!(values >> track->theme)) return "theme needs a name";
        } else if (key == "time") {
            if (!ReadPositive(values, &track->time)) return "time is a positive number of seconds";
        } else if (key == "pace") {
            if (!(values >> track->pace) || track->pace < 0.5f || track->pace > 1) return "pace is a share from 0.5 to 1";
        } else if (key == "bends") {
            if (!(values >> track->bends) || track->bends < 0.8f || track->bends > 1.3f)
                return "bends is a share from 0.8 to 1.3";
        } else if (key == "point") {
            TrackPoint p;
            if (!(values >> p.x >> p.z >> p.width) || p.width < 4 || p.width > 60)
                return "a point needs X, Z and a width from 4 to 60";
            // "bridge" may stand anywhere among the optional words: "point 0 0 12 bridge 3" and
            // "point 0 0 12 3 bridge" both give elevation 3 and banking 0.
            std::string word;
            f32* optional[] = {&p.elevation, &p.banking};
            u32 numbers = 0;
            while (values >> word) {
                if (word == "bridge") {
                    p.bridge = true;
                    continue;
                }
                std::size_t used = 0;
                try {
                    // Tested before the write below, as optional has just two slots.
                    if (numbers == 2) return "a point has at most an elevation and a banking";
                    *optional[numbers++] = std::stof(word, &used);
                } catch (...) {
                    // A word is never empty, so 0 leads to the same refusal as "3m", where stof
                    // uses 1 of 2 characters.
                    used = 0;
                }
                if (used != word.size()) return "a point's elevation and banking are numbers";
            }
            if (p.elevation < 0 || p.elevation > 50) return "elevation runs from 0 to 50";
            if (p.banking < -30 || p.banking > 30) return "banking runs from -30 to 30 degrees";
            track->points.push_back(p);
        } else if (key == "missions") {
            if (!(values >> track->missionSettings >> track->missionScreens))
                return "missions needs the settings and the screens";
        } else if (key == "place") {
            TrackPlace place;
            std::string side, where;
            if (!(values >> place.name >> place.share >> side) || place.share < 0 || place.share > 1 ||
                (side != "left" && side != "right"))
                return "a place needs a description, a share from 0 to 1 and left or right";
            place.right = side == "right";
            // With no further word the place stands on the kerb, its OUT still 0.
            if (values >> where) {
                std::istringstream out(where);
                place.behindWall = where == "wall";
                // Reaching the end shows that the number filled the word: "2.5" passes, while "2x"
                // stops at the x and is refused.
                if (!place.behindWall && (!(out >> place.out) || !out.eof()))
                    return "a place stands on the kerb, behind the wall or OUT further out";
                if (place.out < -30 || place.out > 12) return "a place's OUT runs from -30 to 12";
                // An absent LIFT leaves the default 0, and a place behind the wall reads none.
                if (!place.behindWall && values >> place.lift && (place.lift < 0 || place.lift > 30))
                    return "a place's LIFT runs from 0 to 30";
            }
            track->places.push_back(place);
        } else if (key == "road") {
            TrackPlace place;
            if (!(values >> place.name >> place.share) || place.share < 0 || place.share > 1)
                return "a road place needs a description and a share from 0 to 1";
            place.onRoad = true;
            track->places.push_back(place);
        } else if (key == "child") {
            TrackChild child;
            // Checked first because back() below needs an element. Road places and lamps are in
            // the same list, so a child may hang under those too.
            if (track->places.empty()) return "a child hangs under a place: none comes before it";
            if (!(values >> child.name >> child.offset[0] >> child.offset[1] >> child.offset[2]))
                return "a child needs a description and X, Y and Z";
            // Values can be left off from the right: "child Sign 0 2 0 90" sets the heading and
            // keeps pitch 0 and scale 1. Once SX is given, SY and SZ must follow.
            if (values >> child.heading && values >> child.pitch && values >> child.scale[0]) {
                if (!(values >> child.scale[1] >> child.scale[2])) return "a child's scale needs SX, SY and SZ";
                for (const f32 scale : child.scale)
                    if (!(scale >= 0.01f && scale <= 100)) return "a child's scale runs from 0.01 to 100";
            }
            track->places.back().children.push_back(child);
        } else if (key == "offroad") {
            track->offroad = true;
        } else if (key == "outofbounds") {
            track->outOfBounds = true;
        } else if (key == "weather") {
            // Reading stops at a blank, so the names must be joined by commas alone; they are
            // stored as one string.
            if (!(values >> track->weather)) return "weather needs the names of its kinds";
        } else if (key == "farclip") {
            u32 views = 0;
            f32 distance = 0;
            if (!(values >> views) || views < 1 || views > 4 || !ReadPositive(values, &distance))
                return "farclip needs a view count from 1 to 4 and a positive distance";
            // The range check above keeps the index within 0 to 3: "farclip 2 800" sets
            // farClip[1].
            track->farClip[views - 1] = distance;
        } else if (key == "ads") {
            if (!(values >> track->adZone)) return "ads needs the name of the zone";
        } else if (key == "lamp") {
            TrackPlace lamp;
            std::string side;
            if (!(values >> lamp.share >> side) || lamp.share < 0 || lamp.share > 1 ||
                (side != "left" && side != "right"))
                return "a lamp needs a share from 0 to 1 and left or right";
            // From here on a lamp is a place like the others, so Track_Markers positions it by the
            // same rules.
            lamp.name = kLampDescription;
            lamp.right = side == "right";
            lamp.out = kLampOut;
            track->places.push_back(lamp);
        } else {
            // Refusing here keeps a misspelt keyword from silently leaving a default in force.
            return "unknown keyword";
        }
        return nullptr;
    });
    // ForEachSetting has already filled in the line and reason.
    if (!read) return false;
    if (track->theme.empty() || track->points.size() < 4) {
        error->line = 0;
        error->reason = track->theme.empty() ? "no theme" : "a track needs at least four points";
        return false;
    }
    return true;
}

// Only the sky is required; a setting the text leaves out keeps the value the theme came in with.
bool Theme_Parse(std::string_view text, ThemeDescription* theme, TrackError* error) {
    const bool read = ForEachSetting(text, error, [&](const std::string& key, std::istringstream& values) -> const char* {
        if (key == "sky") {
            if (!(values >> theme->sky)) return "sky needs an object";
        } else if (key == "fog") {
            if (!ReadColour(values, theme->fog)) return "fog is three values from 0 to 255";
        } else if (key == "fogstart") {
            if (!ReadPositive(values, &theme->fogStart)) return "fogstart is a positive distance";
        } else if (key == "farclip") {
            if (!ReadPositive(values, &theme->farClip)) return "farclip is a positive distance";
        } else if (key == "sun") {
            if (!ReadColour(values, theme->sun)) return "sun is three values from 0 to 255";
        } else if (key == "nightsky") {
            if (!(values >> theme->nightSky)) return "nightsky needs an object";
        } else if (key == "nightfog") {
            if (!ReadColour(values, theme->nightFog)) return "nightfog is three values from 0 to 255";
        } else if (key == "nightfogstart") {
            if (!ReadPositive(values, &theme->nightFogStart)) return "nightfogstart is a positive distance";
        } else if (key == "moon") {
            if (!ReadColour(values, theme->moon)) return "moon is three values from 0 to 255";
        } else if (key == "nightambient") {
            if (!ReadColour(values, theme->nightAmbient)) return "nightambient is three values from 0 to 255";
        } else if (key == "ambient") {
            if (!(values >> theme->ambient) || theme->ambient < 0 || theme->ambient > 1)
                return "ambient runs from 0 to 1";
        } else if (key == "prop") {
            // Optional: Track_Markers sets no props at corners when this name is empty.
            if (!(values >> theme->prop)) return "prop needs a description name";
        } else {
            return "unknown keyword";
        }
        return nullptr;
    });
    // Testing read first lets an earlier refusal keep its own line and reason.
    if (read && theme->sky.empty()) {
        error->line = 0;
        error->reason = "no sky";
        return false;
    }
    return read;
}
