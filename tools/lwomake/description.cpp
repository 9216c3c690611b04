/*
 * Parses the line-based description of a 3D object into surfaces, layers, points, polygons and
 * maps. Lwod_Parse cuts the text into lines and feeds them in order to a Parser, which splits each
 * into words and passes it to the handler of its command. The handlers add to the caller's object
 * and rely on what earlier lines put there, so points must precede the polygons that use them.
 * References from surfaces to maps may point forward, so they are queued and checked in Finish,
 * after the last line. The first fault stops the parse and leaves the object partly filled.
 */
#include "tools/lwomake/description.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using Words = std::vector<std::string_view>;

// The words are views into the line and must not outlive it. A '#' ends the line even inside a
// word, so "surface a#b" gives "surface" and "a".
Words Split(std::string_view line) {
    Words words;
    const size_t comment = line.find('#');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
        size_t end = pos;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        // Blanks at the end of the line leave end equal to pos, and no empty word is added. The
        // number parsers and w[0] count on that.
        if (end > pos) words.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

bool ParseFloat(std::string_view word, f32* out) {
    const std::string text(word);
    char* end = nullptr;
    const f32 value = std::strtof(text.c_str(), &end);
    // The whole word must be used up, and infinities and NaN are refused, so later range tests
    // need not consider them. *out changes only on success.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

bool ParseNumber(std::string_view word, u32 limit, u32* out) {
    // Ten digits are enough for the largest u32, 4294967295, and keep the sum far below the limit
    // of u64. Leading zeros count towards the ten.
    if (word.empty() || word.size() > 10) return false;
    u64 value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<u32>(c - '0');
    }
    if (value > limit) return false;
    *out = static_cast<u32>(value);
    return true;
}

// A surface's reference to a map, kept with its line number because the map's own lines usually
// come further down.
struct PendingMapCheck {
    u32 line;
    std::string name;
    bool colour;  // a colour map, else a uv map
};

// Holds the state between lines: the current line number, whether a surface is open, and the map
// references still to be checked. Lines must come in file order, followed by one call of Finish.
// Handlers return false only after Fail has recorded a reason.
class Parser {
public:
    Parser(LwodObject* object, LwodError* error) : o_(*object), error_(*error) {}

    bool Line(u32 number, std::string_view text) {
        line_ = number;
        const Words w = Split(text);
        if (w.empty()) return true;
        const std::string_view command = w[0];
        if (command == "format") return Format(w);
        if (command == "surface") return Surface(w);
        if (command == "layer") return Layer(w);
        if (command == "colour" || command == "diffuse" || command == "smoothing" || command == "sides" ||
            command == "vertexcolour" || command == "image" || command == "sequence" || command == "reflection")
            return SurfaceValue(w);
        if (command == "point") return Point(w);
        if (command == "polygon") return Polygon(w);
        if (command == "uv") return MapEntry(w, "TXUV");
        if (command == "rgb") return MapEntry(w, "RGB ");
        if (command == "rgba") return MapEntry(w, "RGBA");
        if (command == "weight") return MapEntry(w, "WGHT");
        if (command == "morph") return MapEntry(w, "MORF");
        return Fail("unknown command '" + std::string(command) + "'");
    }

    // Runs once all maps are known. The queue is in file order, so the earliest unresolved
    // reference is the one reported.
    bool Finish() {
        for (const PendingMapCheck& check : pending_) {
            // Sets the line back to that of the surface's command, so that the error points there
            // and not at the end of the text.
            line_ = check.line;
            const std::string* kind = KindOf(check.name);
            const bool fits = kind && (check.colour ? (*kind == "RGB " || *kind == "RGBA") : *kind == "TXUV");
            if (!fits) return Fail("no " + std::string(check.colour ? "rgb or rgba" : "uv") + " map '" + check.name + "'");
        }
        // Checked only here because "format old" may stand below the surfaces it restricts.
        if (!o_.oldFormat) return true;
        for (const LwodSurface& s : o_.surfaces) {
            if (!s.images.empty() || !s.reflectionImage.empty() || !s.vertexColourMap.empty())
                return FailAfterLastLine("surface '" + s.name + "': images, reflections and vertex colours need the new format");
        }
        return true;
    }

private:
    bool Fail(const std::string& reason) {
        error_ = LwodError{line_, reason};
        return false;
    }
    bool FailAfterLastLine(const std::string& reason) {
        line_ = 0;
        return Fail(reason);
    }
    // Both bounds include the command word itself, so "point X Y Z" counts as 4.
    bool Count(const Words& w, size_t least, size_t most) {
        if (w.size() >= least && w.size() <= most) return true;
        return Fail("wrong number of values for '" + std::string(w[0]) + "'");
    }

    // Searches every layer, as a map name has one kind in the whole object. The first match is
    // enough because MapEntry refuses a second kind. Null means that no entry has named the map
    // yet.
    const std::string* KindOf(const std::string& name) const {
        for (const LwodLayer& layer : o_.layers)
            for (const LwodMap& map : layer.maps)
                if (map.name == name) return &map.kind;
        return nullptr;
    }

    bool Format(const Words& w) {
        // When the count is wrong, this message replaces the one that Count has just recorded.
        // Other handlers that join the two tests work the same way.
        if (!Count(w, 2, 2) || (w[1] != "old" && w[1] != "new")) return Fail("format must be old or new");
        o_.oldFormat = w[1] == "old";
        return true;
    }

    bool Surface(const Words& w) {
        if (!Count(w, 2, 2)) return false;
        // Polygons find their surface by name, so a second one of the same name could never be
        // reached.
        for (const LwodSurface& s : o_.surfaces)
            if (s.name == w[1]) return Fail("surface '" + std::string(w[1]) + "' defined twice");
        o_.surfaces.push_back(LwodSurface{});
        o_.surfaces.back().name = w[1];
        inSurface_ = true;
        return true;
    }

    bool SurfaceValue(const Words& w) {
        if (!inSurface_) return Fail("'" + std::string(w[0]) + "' outside a surface");
        // inSurface_ is set only after a surface has been added, so the list is not empty here.
        LwodSurface& s = o_.surfaces.back();
        if (w[0] == "colour") {
            if (!Count(w, 4, 4)) return false;
            for (u32 i = 0; i < 3; ++i)
                if (!ParseFloat(w[1 + i], &s.colour[i])) return Fail("bad colour");
        } else if (w[0] == "diffuse") {
            if (!Count(w, 2, 2) || !ParseFloat(w[1], &s.diffuse)) return Fail("bad diffuse value");
        } else if (w[0] == "smoothing") {
            if (!Count(w, 2, 2) || !ParseFloat(w[1], &s.smoothingDegrees) || s.smoothingDegrees < 0.0f)
                return Fail("bad smoothing angle");
        } else if (w[0] == "sides") {
            if (!Count(w, 2, 2) || (w[1] != "1" && w[1] != "2")) return Fail("sides must be 1 or 2");
            s.doubleSided = w[1] == "2";
        } else if (w[0] == "vertexcolour") {
            if (!Count(w, 2, 2)) return false;
            s.vertexColourMap = w[1];
            // Only the name is stored now. Finish looks for an rgb or rgba map when the flag is
            // true, and for a uv map when it is false.
            pending_.push_back(PendingMapCheck{line_, s.vertexColourMap, true});
        } else if (w[0] == "reflection") {
            if (!Count(w, 3, 3)) return false;
            if (!ParseFloat(w[1], &s.reflection) || s.reflection < 0.0f || s.reflection > 1.0f)
                return Fail("bad reflection amount");
            s.reflectionImage = w[2];
        } else if (w[0] == "sequence") {
            if (!Count(w, 8, 8)) return false;
            if (w[1].size() != 4) return Fail("a channel has four characters");
            LwodImage image{std::string(w[1]), std::string(w[2]), std::string(w[7])};
            image.suffix = w[6];
            // Zero is refused because digits == 0 marks a still image in LwodImage.
            if (!ParseNumber(w[3], 8, &image.digits) || image.digits == 0) return Fail("digits must be 1 to 8");
            // A range of a single frame, with first equal to last, is accepted.
            if (!ParseNumber(w[4], 0x7FFF, &image.first) || !ParseNumber(w[5], 0x7FFF, &image.last) ||
                image.last < image.first)
                return Fail("bad frame range");
            s.images.push_back(image);
            pending_.push_back(PendingMapCheck{line_, image.uvMap, false});
        } else {  // image
            if (!Count(w, 4, 4)) return false;
            if (w[1].size() != 4) return Fail("a channel has four characters");
            s.images.push_back(LwodImage{std::string(w[1]), std::string(w[2]), std::string(w[3])});
            pending_.push_back(PendingMapCheck{line_, std::string(w[3]), false});
        }
        return true;
    }

    bool Layer(const Words& w) {
        if (!Count(w, 2, 3)) return false;
        u32 number;
        if (!ParseNumber(w[1], 0xFFFF, &number)) return Fail("bad layer number");
        for (const LwodLayer& layer : o_.layers)
            if (layer.number == number) return Fail("layer " + std::to_string(number) + " defined twice");
        o_.layers.push_back(LwodLayer{number, w.size() > 2 ? std::string(w[2]) : std::string(), {}, {}, {}});
        // Closes the open surface, so a "colour" line after this fails until the next "surface".
        inSurface_ = false;
        return true;
    }

    // Gives the layer that points, polygons and map entries go to, creating layer 0 if there is
    // none. After that, an explicit "layer 0" counts as defined twice. It also closes the open
    // surface. The reference holds only until another layer is added.
    LwodLayer& CurrentLayer() {
        if (o_.layers.empty()) o_.layers.push_back(LwodLayer{0, {}, {}, {}, {}});
        inSurface_ = false;
        return o_.layers.back();
    }

    bool Point(const Words& w) {
        if (!Count(w, 4, 4)) return false;
        // All three values are read before any is stored, so the flat point list always has a
        // length divisible by 3.
        f32 xyz[3];
        for (u32 i = 0; i < 3; ++i)
            if (!ParseFloat(w[1 + i], &xyz[i])) return Fail("bad coordinate");
        LwodLayer& layer = CurrentLayer();
        layer.points.insert(layer.points.end(), xyz, xyz + 3);
        return true;
    }

    bool Polygon(const Words& w) {
        // Allows 1 to 1023 corners after the command and the surface name.
        if (!Count(w, 3, 2 + 1023)) return false;
        LwodLayer& layer = CurrentLayer();
        LwodPolygon polygon{0, {}};
        while (polygon.surface < o_.surfaces.size() && o_.surfaces[polygon.surface].name != w[1]) ++polygon.surface;
        // Reaching the end of the list means no match: the surface has to be defined above the
        // polygon.
        if (polygon.surface == o_.surfaces.size()) return Fail("no surface '" + std::string(w[1]) + "'");
        // Only points listed so far in this layer count. After four points, the valid numbers are
        // 0 to 3.
        const u32 pointCount = static_cast<u32>(layer.points.size() / 3);
        for (size_t i = 2; i < w.size(); ++i) {
            u32 point;
            if (!ParseNumber(w[i], 0xFFFFFFFF, &point) || point >= pointCount)
                return Fail("no point " + std::string(w[i]) + " in this layer");
            polygon.points.push_back(point);
        }
        layer.polygons.push_back(std::move(polygon));
        return true;
    }

    bool MapEntry(const Words& w, const std::string& kind) {
        const u32 dimension = Lwod_MapDimension(kind);
        // The words are the command, map, point, values and an optional polygon. For "uv", with
        // two values, that makes 5 words without a polygon and 6 with one.
        if (!Count(w, 3 + dimension, 4 + dimension)) return false;
        LwodLayer& layer = CurrentLayer();
        const std::string name(w[1]);
        const std::string* existing = KindOf(name);
        if (existing && *existing != kind) return Fail("map '" + name + "' has another kind");

        // Starts as an entry for every corner of the point, with all four values 0, so those
        // beyond the map's dimension stay 0.
        LwodMapEntry entry{0, -1, {}};
        if (!ParseNumber(w[2], 0xFFFFFFFF, &entry.point) || entry.point >= layer.points.size() / 3)
            return Fail("no point " + std::string(w[2]) + " in this layer");
        for (u32 i = 0; i < dimension; ++i)
            if (!ParseFloat(w[3 + i], &entry.values[i])) return Fail("bad map value");
        if (w.size() > 3 + dimension) {
            u32 polygon;
            // The limit is the largest i32, as the index is stored signed with -1 kept for "no
            // polygon".
            if (!ParseNumber(w[3 + dimension], 0x7FFFFFFF, &polygon) || polygon >= layer.polygons.size())
                return Fail("no polygon " + std::string(w[3 + dimension]) + " in this layer");
            const std::vector<u32>& corners = layer.polygons[polygon].points;
            bool uses = false;
            // An entry for one corner makes sense only if the polygon has that corner: with
            // corners 0 1 2, point 5 is refused.
            for (u32 p : corners) uses = uses || p == entry.point;
            if (!uses) return Fail("polygon " + std::to_string(polygon) + " does not use point " + std::to_string(entry.point));
            entry.polygon = static_cast<i32>(polygon);
        }
        // Only this layer is searched. A name already used in another layer gets a separate
        // LwodMap here, of the same kind.
        LwodMap* map = nullptr;
        for (LwodMap& m : layer.maps)
            if (m.name == name) map = &m;
        if (!map) {
            layer.maps.push_back(LwodMap{kind, name, {}});
            map = &layer.maps.back();
        }
        // Entries keep the order of their lines, and a repeated point is appended rather than
        // merged.
        map->entries.push_back(entry);
        return true;
    }

    // Both references belong to the caller of Lwod_Parse and must outlive the parser.
    LwodObject& o_;
    LwodError& error_;
    // The line that Fail reports. Finish moves it back to a queued line, or to 0 for a fault of
    // the whole object.
    u32 line_ = 0;
    bool inSurface_ = false;
    std::vector<PendingMapCheck> pending_;
};

}  // namespace

// The blank in "RGB " is part of the four-character kind. Any kind not listed, "WGHT" among them,
// has one value.
u32 Lwod_MapDimension(const std::string& kind) {
    if (kind == "TXUV") return 2;
    if (kind == "RGB " || kind == "MORF") return 3;
    if (kind == "RGBA") return 4;
    return 1;
}

bool Lwod_Parse(std::string_view text, LwodObject* object, LwodError* error) {
    *object = LwodObject{};
    Parser parser(object, error);
    u32 line = 0;
    size_t pos = 0;
    // With "<=", the piece after a final newline, or an empty text, is passed on as an empty line,
    // which the parser ignores. The loop still ends, because pos then becomes size + 1.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        if (!parser.Line(++line, text.substr(pos, end - pos))) return false;
        pos = end + 1;
    }
    return parser.Finish();
}
