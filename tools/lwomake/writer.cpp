/*
 * Turns a parsed object into the bytes of an IFF form in one pass over a growing buffer.
 * Lwod_Write opens the outer form, writes the surface names and then each layer, and branches on
 * the format: the old form ends with plain surfaces, the new one first collects a list of distinct
 * clips. Names, clips and surfaces refer to each other by position, so the order of the object's
 * surfaces and of the clip list has to stay the same throughout the write. Sizes are unknown when
 * a chunk starts, so each one is opened with a zero size that is filled in when it is closed.
 */
#include "tools/lwomake/writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/endian.h"

namespace {

// Big-endian IFF bytes: chunks with 32-bit sizes, sub-chunks with 16-bit
// sizes, both padded to even lengths.
class Bytes {
public:
    void U8(u8 v) { data_.push_back(v); }
    void U16(u16 v) { Put(&BE_WriteU16, v, 2); }
    void U32(u32 v) { Put(&BE_WriteU32, v, 4); }
    void F32(f32 v) { Put(&BE_WriteF32, v, 4); }
    // Takes exactly the first four characters, so the string has to hold at least four; shorter
    // kinds are filled out with blanks, as in "RGB ".
    void Id(const std::string& id) { data_.insert(data_.end(), id.begin(), id.begin() + 4); }
    void Vector(const f32* v) {
        for (u32 i = 0; i < 3; ++i) F32(v[i]);
    }
    // A variable-length index: two bytes below 0xFF00, otherwise four bytes whose first is 0xFF,
    // by which a reader tells the two apart. 5 becomes 00 05, and 0xFF00 becomes FF 00 FF 00. The
    // long form has 24 bits for the index.
    void VX(u32 index) {
        if (index < 0xFF00) U16(static_cast<u16>(index));
        else U32(index | 0xFF000000);
    }
    // Ends the text with a zero and pads it to an even length. The test looks at the whole buffer,
    // which works because names start at even offsets: "abc" takes 4 bytes, "ab" takes 3 and a pad
    // byte.
    void Name(const std::string& name) {
        data_.insert(data_.end(), name.begin(), name.end());
        U8(0);
        if (data_.size() & 1) U8(0);
    }
    // Returns the position of the size field, not of the id. Hand it to End with the same value of
    // sub, since that decides whether the field is two or four bytes wide.
    size_t Begin(const std::string& id, bool sub = false) {
        Id(id);
        const size_t at = data_.size();
        if (sub) U16(0);
        else U32(0);
        return at;
    }
    void End(size_t at, bool sub = false) {
        // The size counts only what follows the size field. The pad byte is added after the size
        // is stored, so it isn't counted in this chunk, though it is in the enclosing one, which
        // is closed later. Inner chunks must therefore be closed before outer ones.
        const size_t size = data_.size() - at - (sub ? 2 : 4);
        if (sub) BE_WriteU16(&data_[at], static_cast<u16>(size));
        else BE_WriteU32(&data_[at], static_cast<u32>(size));
        if (size & 1) U8(0);
    }
    std::vector<u8> Take() { return std::move(data_); }

private:
    template <class T>
    void Put(void (*write)(void*, T), T v, size_t n) {
        // The buffer grows before the address is taken, because growing may move the data. n has
        // to be the number of bytes that the given function writes.
        data_.resize(data_.size() + n);
        write(&data_[data_.size() - n], v);
    }
    std::vector<u8> data_;
};

// The old form has no polygon tags: each polygon ends with its surface's
// number, counted from 1; and a single layer goes without a layer chunk.
void WriteLayer(Bytes& b, const LwodObject& o, const LwodLayer& layer) {
    size_t at = 0;
    if (!o.oldFormat || o.layers.size() > 1) {
        at = b.Begin("LAYR");
        const f32 pivot[3] = {0.0f, 0.0f, 0.0f};
        b.U16(static_cast<u16>(layer.number));
        b.U16(0);
        b.Vector(pivot);
        b.Name(layer.name);
        b.End(at);
    }

    const u32 pointCount = static_cast<u32>(layer.points.size() / 3);
    at = b.Begin("PNTS");
    for (f32 v : layer.points) b.F32(v);
    b.End(at);
    // Without points there is nothing to start the minimum and maximum from, so the box is left
    // out.
    if (pointCount > 0) {
        f32 low[3], high[3];
        for (u32 axis = 0; axis < 3; ++axis) {
            // Both bounds start at the first point, so a layer wholly on one side of the origin
            // gets a tight box: x values 3, 7 and 5 give 3 to 7, not 0 to 7.
            low[axis] = high[axis] = layer.points[axis];
            for (u32 p = 1; p < pointCount; ++p) {
                low[axis] = std::min(low[axis], layer.points[p * 3 + axis]);
                high[axis] = std::max(high[axis], layer.points[p * 3 + axis]);
            }
        }
        at = b.Begin("BBOX");
        b.Vector(low);
        b.Vector(high);
        b.End(at);
    }

    // Whole-point entries before the polygons, per-polygon entries after them.
    auto writeMaps = [&](bool perPolygon) {
        for (const LwodMap& map : layer.maps) {
            // One map can yield two chunks. Entries with polygons -1, -1 and 4 put two entries in
            // the VMAP of the first call and one in the VMAD of the second; a call that finds no
            // entry of its sort writes no chunk.
            const bool any = std::any_of(map.entries.begin(), map.entries.end(),
                                         [&](const LwodMapEntry& e) { return (e.polygon >= 0) == perPolygon; });
            if (!any) continue;
            const u32 dimension = Lwod_MapDimension(map.kind);
            const size_t mapAt = b.Begin(perPolygon ? "VMAD" : "VMAP");
            b.Id(map.kind);
            b.U16(static_cast<u16>(dimension));
            b.Name(map.name);
            for (const LwodMapEntry& e : map.entries) {
                if ((e.polygon >= 0) != perPolygon) continue;
                b.VX(e.point);
                if (perPolygon) b.VX(static_cast<u32>(e.polygon));
                // Each entry needs at least as many values as the dimension written in the chunk's
                // head, as a reader steps through the entries by that number.
                for (u32 i = 0; i < dimension; ++i) b.F32(e.values[i]);
            }
            b.End(mapAt);
        }
    };
    writeMaps(false);
    if (!layer.polygons.empty()) {
        at = b.Begin("POLS");
        if (!o.oldFormat) b.Id("FACE");
        for (const LwodPolygon& polygon : layer.polygons) {
            // The corner count goes first, since the corners that follow vary both in number and,
            // through VX, in byte length.
            b.U16(static_cast<u16>(polygon.points.size()));
            for (u32 point : polygon.points) b.VX(point);
            if (o.oldFormat) b.U16(static_cast<u16>(polygon.surface + 1));
        }
        b.End(at);
    }
    if (!layer.polygons.empty() && !o.oldFormat) {
        at = b.Begin("PTAG");
        b.Id("SURF");
        for (u32 p = 0; p < layer.polygons.size(); ++p) {
            b.VX(p);
            // The surface is an index from 0 into the TAGS names, which Lwod_Write puts down in
            // the order of the object's surfaces. The old form's number is one higher.
            b.U16(static_cast<u16>(layer.polygons[p].surface));
        }
        b.End(at);
    }
    writeMaps(true);
}

// Looks a map's kind up by name over all layers, as a surface gives only the name. The first match
// in layer order wins, and a name that no layer has counts as "RGB ".
std::string MapKind(const LwodObject& o, const std::string& name) {
    for (const LwodLayer& layer : o.layers)
        for (const LwodMap& map : layer.maps)
            if (map.name == name) return map.kind;
    return "RGB ";
}

// Writes one image layer of a surface. Everything nested here uses 16-bit sizes, so each Begin and
// End passes true, and the header sub-chunk with its channel comes first.
void WriteBlock(Bytes& b, const LwodImage& image, u32 clipNumber) {
    const size_t at = b.Begin("BLOK", true);
    size_t sub = b.Begin("IMAP", true);
    b.Name("\x80");
    size_t attribute = b.Begin("CHAN", true);
    b.Id(image.channel);
    b.End(attribute, true);
    attribute = b.Begin("ENAB", true);
    b.U16(1);
    b.End(attribute, true);
    b.End(sub, true);

    const f32 zero[3] = {0.0f, 0.0f, 0.0f};
    const f32 one[3] = {1.0f, 1.0f, 1.0f};
    sub = b.Begin("TMAP", true);
    // Centre 0, size 1 and rotation 0 leave the mapping unchanged. The index 0 after each vector
    // means that no envelope animates it.
    for (const auto& [id, value] : {std::pair{"CNTR", zero}, std::pair{"SIZE", one}, std::pair{"ROTA", zero}}) {
        attribute = b.Begin(id, true);
        b.Vector(value);
        b.VX(0);
        b.End(attribute, true);
    }
    attribute = b.Begin("CSYS", true);
    b.U16(0);
    b.End(attribute, true);
    b.End(sub, true);

    sub = b.Begin("PROJ", true);
    b.U16(5);  // by uv map
    b.End(sub, true);
    sub = b.Begin("IMAG", true);
    b.VX(clipNumber);
    b.End(sub, true);
    sub = b.Begin("VMAP", true);
    b.Name(image.uvMap);
    b.End(sub, true);
    b.End(at, true);
}

// A clip: a still image (a reflection's, or a block's without digits) or a
// block's numbered sequence.
struct Clip {
    std::string path;
    // 0 marks a still image; WriteClip then writes the path alone and leaves the range and the
    // suffix out.
    u32 digits = 0;
    u32 first = 0;
    u32 last = 0;
    std::string suffix;
    // All five fields have to agree for two images to share a clip, so the same path with another
    // frame range gets a clip of its own.
    bool operator==(const Clip&) const = default;
};

Clip ClipOf(const LwodImage& image) { return Clip{image.path, image.digits, image.first, image.last, image.suffix}; }

// Clips count from 1 in the order of the list.
u32 ClipNumber(const std::vector<Clip>& clips, const Clip& clip) {
    // The clip should already be in the list that Lwod_Write collected. The first entry gives 1;
    // one that isn't found gives the list's size plus 1.
    return static_cast<u32>(std::find(clips.begin(), clips.end(), clip) - clips.begin()) + 1;
}

void WriteClip(Bytes& b, const Clip& clip) {
    if (clip.digits == 0) {
        const size_t still = b.Begin("STIL", true);
        b.Name(clip.path);
        b.End(still, true);
        return;
    }
    const size_t sequence = b.Begin("ISEQ", true);
    b.U8(static_cast<u8>(clip.digits));
    b.U8(0);   // flags: no looping, no interlace
    b.U16(0);  // offset
    b.U16(0);  // reserved
    b.U16(static_cast<u16>(clip.first));
    b.U16(static_cast<u16>(clip.last));
    b.Name(clip.path);
    b.Name(clip.suffix);
    b.End(sequence, true);
}

// The old form's surface: its colour as bytes, double-sidedness as a flag.
void WriteOldSurface(Bytes& b, const LwodSurface& s) {
    const size_t at = b.Begin("SURF");
    b.Name(s.name);
    size_t sub = b.Begin("COLR", true);
    // Clamping comes before the scaling, so values outside 0 to 1 can't wrap around in the byte:
    // 0.5 gives 127.5, rounded to 128, and 1.7 gives 255.
    for (f32 c : s.colour) b.U8(static_cast<u8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)));
    b.U8(0);
    b.End(sub, true);
    sub = b.Begin("DIFF", true);
    b.F32(s.diffuse);
    b.End(sub, true);
    // A negative angle means no smoothing, and the sub-chunk is left out. 0 is still written. The
    // file takes radians, so 90 degrees become about 1.571.
    if (s.smoothingDegrees >= 0.0f) {
        sub = b.Begin("SMAN", true);
        b.F32(s.smoothingDegrees * (std::numbers::pi_v<f32> / 180.0f));
        b.End(sub, true);
    }
    if (s.doubleSided) {
        sub = b.Begin("FLAG", true);
        b.U16(0x100);
        b.End(sub, true);
    }
    b.End(at);
}

void WriteSurface(Bytes& b, const LwodObject& o, const LwodSurface& s, const std::vector<Clip>& clips) {
    const size_t at = b.Begin("SURF");
    b.Name(s.name);
    b.Name("");
    size_t sub = b.Begin("COLR", true);
    b.Vector(s.colour);
    b.VX(0);
    b.End(sub, true);
    sub = b.Begin("DIFF", true);
    b.F32(s.diffuse);
    b.VX(0);
    b.End(sub, true);
    if (s.smoothingDegrees >= 0.0f) {
        sub = b.Begin("SMAN", true);
        b.F32(s.smoothingDegrees * (std::numbers::pi_v<f32> / 180.0f));
        b.End(sub, true);
    }
    if (s.doubleSided) {
        sub = b.Begin("SIDE", true);
        b.U16(3);
        b.End(sub, true);
    }
    if (!s.vertexColourMap.empty()) {
        sub = b.Begin("VCOL", true);
        b.F32(1.0f);
        b.VX(0);
        // The surface names its colour map by kind and name together, so the kind has to be the
        // one under which WriteLayer wrote the map.
        b.Id(MapKind(o, s.vertexColourMap));
        b.Name(s.vertexColourMap);
        b.End(sub, true);
    }
    for (const LwodImage& image : s.images) WriteBlock(b, image, ClipNumber(clips, ClipOf(image)));
    if (!s.reflectionImage.empty()) {
        sub = b.Begin("REFL", true);
        b.F32(s.reflection);
        b.VX(0);
        b.End(sub, true);
        sub = b.Begin("RIMG", true);
        // The other fields keep their defaults, just as when Lwod_Write added this image, so the
        // comparison finds the same entry.
        b.VX(ClipNumber(clips, Clip{s.reflectionImage}));
        b.End(sub, true);
    }
    b.End(at);
}

}  // namespace

std::vector<u8> Lwod_Write(const LwodObject& o) {
    Bytes b;
    const size_t form = b.Begin("FORM");
    b.Id(o.oldFormat ? "LWOB" : "LWO2");

    // This order fixes the surface numbers that the polygons use in both formats; sorting or
    // dropping names here would recolour the polygons.
    size_t at = b.Begin(o.oldFormat ? "SRFS" : "TAGS");
    for (const LwodSurface& s : o.surfaces) b.Name(s.name);
    b.End(at);
    for (const LwodLayer& layer : o.layers) WriteLayer(b, o, layer);
    if (o.oldFormat) {
        for (const LwodSurface& s : o.surfaces) WriteOldSurface(b, s);
        b.End(form);
        return b.Take();
    }

    std::vector<Clip> clips;
    const auto addClip = [&clips](const Clip& clip) {
        // An empty path stands for no image and gets no clip. Repeats are dropped, so two surfaces
        // with the same image refer to one number.
        if (!clip.path.empty() && std::find(clips.begin(), clips.end(), clip) == clips.end()) clips.push_back(clip);
    };
    for (const LwodSurface& s : o.surfaces) {
        for (const LwodImage& image : s.images) addClip(ClipOf(image));
        addClip(Clip{s.reflectionImage});
    }
    for (u32 i = 0; i < clips.size(); ++i) {
        at = b.Begin("CLIP");
        // The number has to agree with ClipNumber, which also counts from 1 in list order. The
        // list is complete before the first clip is written and isn't changed afterwards.
        b.U32(i + 1);
        WriteClip(b, clips[i]);
        b.End(at);
    }
    for (const LwodSurface& s : o.surfaces) WriteSurface(b, o, s, clips);
    b.End(form);
    return b.Take();
}
