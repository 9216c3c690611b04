// Damaged objects: framing faults make the load fail cleanly; entries that
// name what does not exist are dropped; odd chunk sizes keep the stream in step.
#include <gtest/gtest.h>

#include <functional>

#include "lwo_files.h"

namespace {

using Body = std::function<void(IffBytes&)>;

// A valid one-layer object: a surface "Body", three points, one triangle
// with its surface tag; `extra` adds chunks after them.
std::vector<u8> Object(const Body& extra, bool pad = true) {
    IffBytes b;
    const size_t form = b.Begin("FORM");
    b.Id("LWO2");
    size_t at = b.Begin("TAGS");
    b.Name("Body");
    b.End(at);
    at = b.Begin("LAYR");
    b.U16(0).U16(0).Floats({0, 0, 0}).Name("");
    b.End(at);
    at = b.Begin("PNTS");
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.End(at);
    at = b.Begin("POLS");
    b.Id("FACE").U16(3).VX(0).VX(1).VX(2);
    b.End(at);
    at = b.Begin("PTAG");
    b.Id("SURF").VX(0).U16(0);
    b.End(at);
    // The extra chunks come after a complete object, so a failed load can be blamed on them alone.
    extra(b);
    b.End(form, false, pad);
    return b.bytes;
}

// A chunk whose body the function writes.
Body Chunk(const char* id, const Body& body) {
    // Captures by copy, because the body passed in is usually a temporary that is gone by the time
    // the returned function runs.
    return [=](IffBytes& b) {
        const size_t at = b.Begin(id);
        body(b);
        b.End(at);
    };
}

// A chunk header claiming `size` bytes, followed by `actual` bytes.
Body Claim(const char* id, u32 size, u32 actual) {
    // The header is written by hand, since End would replace the false size with the true one.
    return [=](IffBytes& b) {
        b.Id(id).U32(size);
        for (u32 i = 0; i < actual; ++i) b.U8(0);
    };
}

// A "SURF" for "Body" holding one sub-chunk whose size field says `size`
// while `actual` bytes follow.
Body SurfaceField(const char* id, u16 size, u32 actual) {
    // The outer chunk gets its correct size, so only the inner field's size can disagree with the
    // data.
    return Chunk("SURF", [=](IffBytes& b) {
        b.Name("Body").Name("").Id(id).U16(size);
        for (u32 i = 0; i < actual; ++i) b.U8(0);
    });
}

class LwoMalformedTest : public LwoFileTest {};

}  // namespace

TEST_F(LwoMalformedTest, FramingFaultsFailTheLoad) {
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    // The object has points 0 to 2, so index 3 is the first bad one, and the long form 0xFF000100
    // asks for point 256. The truncated polygon announces four corners and gives two. The huge
    // sizes would wrap or turn negative in careless 32-bit arithmetic, so a bounds check must
    // compare them with the bytes left.
    const Case cases[] = {
        {"empty file", {}},
        {"short header", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W'}},
        {"truncated chunk header", Object([](IffBytes& b) { b.Id("PNTS").U8(0); })},
        {"size past the end", Object(Claim("PNTS", 1000, 12))},
        {"huge size", Object(Claim("CLIP", 0xFFFFFFF0u, 8))},
        {"huge size of a skipped chunk", Object(Claim("ICON", 0x7FFFFFFFu, 2))},
        {"truncated polygon", Object(Chunk("POLS", [](IffBytes& b) { b.Id("FACE").U16(4).VX(0).VX(1); }))},
        {"bad point index", Object(Chunk("POLS", [](IffBytes& b) { b.Id("FACE").U16(3).VX(0).VX(1).VX(3); }))},
        {"bad long point index",
         Object(Chunk("POLS", [](IffBytes& b) { b.Id("FACE").U16(3).VX(0).VX(1).U32(0xFF000100u); }))},
        {"truncated long point index",
         Object(Chunk("POLS", [](IffBytes& b) { b.Id("FACE").U16(3).VX(0).VX(1).U8(0xFF).U8(0); }))},
        {"truncated tag entry", Object(Chunk("PTAG", [](IffBytes& b) { b.Id("SURF").VX(0).U8(0); }))},
        {"map name without end", Object(Chunk("VMAP", [](IffBytes& b) { b.Id("TXUV").U16(2).U8('u').U8('v'); }))},
        {"truncated map entry",
         Object(Chunk("VMAP", [](IffBytes& b) { b.Id("TXUV").U16(2).Name("uv").VX(0).F32(1); }))},
        {"surface name without end", Object(Chunk("SURF", [](IffBytes& b) { b.U8('B').U8('o'); }))},
        {"surface field past the chunk", Object(SurfaceField("COLR", 100, 12))},
        {"truncated surface field header",
         Object(Chunk("SURF", [](IffBytes& b) { b.Name("Body").Name("").U8('C').U8('O'); }))},
        {"block field past the block", Object(Chunk("SURF", [](IffBytes& b) {
             // The block's six bytes are just the inner field's header, four of id and two of
             // size, while that header claims 40 more bytes.
             b.Name("Body").Name("").Id("BLOK").U16(6).Id("IMAG").U16(40);
         }))},
        {"clip field past the chunk",
         Object(Chunk("CLIP", [](IffBytes& b) { b.U32(1).Id("STIL").U16(50).Name("a.png"); }))},
        {"clip without number", Object(Chunk("CLIP", [](IffBytes& b) { b.U16(1); }))},
        {"layer without number", Object(Chunk("LAYR", [](IffBytes&) {}))},
    };
    for (const Case& c : cases) {
        PutFile("Bad.lwo", c.bytes);
        // The same file name is written anew for each case, so a load has to read the current
        // bytes.
        LwoObject* o = LwoObject_Load("Bad", -1);
        EXPECT_EQ(o, nullptr) << c.what;
        // When the case passes this frees a null pointer, so LwoObject_Free has to accept one.
        LwoObject_Free(o);
    }
}

TEST_F(LwoMalformedTest, OddSizesAndBadReferencesAreTolerated) {
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        std::function<void(const LwoObject*)> check;
    };
    // Expects the counts of the base object, three points and one triangle, for cases whose extra
    // chunks must add nothing.
    const auto untouched = [](const LwoObject* o) {
        EXPECT_EQ(o->pointCount, 3u);
        EXPECT_EQ(o->polygonCount, 1u);
    };
    // In the tag case, the first entry names polygon 1, which does not exist, and the second gives
    // polygon 0 the missing tag 4. Both are dropped, so polygon 0 keeps surface 0 from the base
    // object.
    const Case cases[] = {
        {"odd unknown chunk, then more geometry",
         Object([](IffBytes& b) {
             // Three bytes plus one of padding: if the padding were not skipped, the next chunk's
             // id would be read one byte off.
             Chunk("DESC", [](IffBytes& d) { d.U8(1).U8(2).U8(3); })(b);
             Chunk("PNTS", [](IffBytes& d) { d.Floats({5, 5, 5}); })(b);
         }),
         [](const LwoObject* o) {
             ASSERT_EQ(o->pointCount, 4u);
             // A second point chunk adds to the first, so the new point is number 3 and its x is
             // element 3 * 3 = 9.
             EXPECT_EQ(o->points[9], 5.0f);
         }},
        {"odd last chunk without its pad", Object(Chunk("DESC", [](IffBytes& d) { d.U8(1); }), false), untouched},
        {"tags of missing polygons and surfaces",
         Object(Chunk("PTAG", [](IffBytes& b) { b.Id("SURF").VX(1).U16(0).VX(0).U16(4); })),
         [](const LwoObject* o) { EXPECT_EQ(o->polygons[0].surface, 0u); }},
        {"other polygon kinds and tag kinds",
         Object([](IffBytes& b) {
             // Point 9 does not exist, but corners are checked only for the polygon kinds that are
             // read, so a skeleton entry does not fail the load.
             Chunk("POLS", [](IffBytes& d) { d.Id("BONE").U16(2).VX(0).VX(9); })(b);
             Chunk("PTAG", [](IffBytes& d) { d.Id("PART").VX(7).U16(9); })(b);
         }),
         untouched},
        {"map entries of missing points and polygons",
         Object([](IffBytes& b) {
             // Point 3 is missing and its entry is dropped; the one for point 2 stays.
             Chunk("VMAP", [](IffBytes& d) { d.Id("WGHT").U16(1).Name("w").VX(3).F32(1).VX(2).F32(0.5f); })(b);
             // Entries here name a point and then a polygon. The one for polygon 1 is dropped and
             // the one for polygon 0 kept. "W" joins the map "w", which therefore ends up with two
             // entries.
             Chunk("VMAD", [](IffBytes& d) { d.Id("WGHT").U16(1).Name("W").VX(0).VX(1).F32(1).VX(0).VX(0).F32(0.25f); })(b);
         }),
         [](const LwoObject* o) {
             ASSERT_EQ(o->weightMapCount, 1u);
             ASSERT_EQ(o->weightMaps[0].count, 2u);
             EXPECT_EQ(o->weightMaps[0].entries[0].point, 2u);
             EXPECT_EQ(o->weightMaps[0].entries[1].polygon, 0);
         }},
        {"missing clips and maps",
         Object(Chunk("SURF", [](IffBytes& b) {
             b.Name("Body").Name("");
             b.Id("RIMG").U16(2).VX(4);
             // The 16 bytes are a float (4), an envelope index (2), the map kind (4) and "none"
             // with terminator and padding (6). The size must match, or the block after it would
             // be misread.
             b.Id("VCOL").U16(16).F32(1).VX(0).Id("RGB ").Name("none");
             // Eight bytes: the inner header takes six and the clip index two.
             b.Id("BLOK").U16(8).Id("IMAG").U16(2).VX(9);
         })),
         [](const LwoObject* o) {
             const LwoSurface& s = o->surfaces[0];
             EXPECT_EQ(s.reflectionImage, nullptr);
             EXPECT_EQ(s.colourMap, -1);
             // The block survives although its clip 9 is missing; only the queries for its image
             // report 0.
             ASSERT_EQ(s.blockCount, 1u);
             u32 frames = 0;
             char name[8];
             EXPECT_EQ(LwoObject_GetBlockFrameCount(o, 0, 0, &frames), 0u);
             EXPECT_EQ(LwoObject_GetBlockImageName(o, 0, 0, 0, name, sizeof(name)), 0u);
         }},
        {"short value fields",
         Object(Chunk("SURF", [](IffBytes& b) {
             b.Name("Body").Name("");
             // Both fields are shorter than their values: two bytes where a float needs four, and
             // four where a colour needs twelve. They are ignored, leaving the starting values of
             // diffuse 1 and colour 0.
             b.Id("DIFF").U16(2).U16(7);
             b.Id("COLR").U16(4).F32(1);
         })),
         [](const LwoObject* o) {
             EXPECT_EQ(o->surfaces[0].diffuse, 1.0f);
             EXPECT_EQ(o->surfaces[0].colour, 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile("Odd.lwo", c.bytes);
        LwoObject* o = LwoObject_Load("Odd", -1);
        // Stops here on a failed load, because the check functions read through the pointer.
        ASSERT_NE(o, nullptr);
        c.check(o);
        LwoObject_Free(o);
    }
}
