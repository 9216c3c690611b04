#pragma once
// Everything the fixed-function pipeline reads for a draw: render-state and
// texture-stage-state values (indexed by the device's state numbers),
// transforms, material, active lights, stage textures, viewport and targets.
#include "base/types.h"
#include "os/d3d8/ff_math.h"

namespace ff {

// Render-state numbers.
enum : u32 {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_LASTPIXEL = 16,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_FOGCOLOR = 34,
    RS_FOGTABLEMODE = 35,
    RS_FOGSTART = 36,
    RS_FOGEND = 37,
    RS_FOGDENSITY = 38,
    RS_STENCILENABLE = 52,
    RS_STENCILFAIL = 53,
    RS_STENCILZFAIL = 54,
    RS_STENCILPASS = 55,
    RS_STENCILFUNC = 56,
    RS_STENCILREF = 57,
    RS_STENCILMASK = 58,
    RS_STENCILWRITEMASK = 59,
    RS_TEXTUREFACTOR = 60,
    RS_CLIPPING = 136,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
    RS_FOGVERTEXMODE = 140,
    RS_COLORVERTEX = 141,
    RS_LOCALVIEWER = 142,
    RS_NORMALIZENORMALS = 143,
    RS_DIFFUSEMATERIALSOURCE = 145,
    RS_SPECULARMATERIALSOURCE = 146,
    RS_AMBIENTMATERIALSOURCE = 147,
    RS_EMISSIVEMATERIALSOURCE = 148,
    RS_COUNT = 256,
};

// Texture-stage-state types.
enum : u32 {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
    TSS_TEXCOORDINDEX = 11,
    TSS_ADDRESSU = 13,
    TSS_ADDRESSV = 14,
    TSS_BORDERCOLOR = 15,
    TSS_MAGFILTER = 16,
    TSS_MINFILTER = 17,
    TSS_MIPFILTER = 18,
    TSS_MAXANISOTROPY = 21,
    TSS_TEXTURETRANSFORMFLAGS = 24,
    TSS_ADDRESSW = 25,
    TSS_COLORARG0 = 26,
    TSS_ALPHAARG0 = 27,
    TSS_RESULTARG = 28,
    TSS_COUNT = 32,
};

// Stage operations, arguments, filters and address modes.
enum : u32 {
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
    TOP_MODULATE2X = 5,
    TOP_ADD = 7,
    TOP_BLENDTEXTUREALPHA = 13,
    TOP_MULTIPLYADD = 25,

    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
    TA_TFACTOR = 3,

    TEXF_NONE = 0,
    TEXF_POINT = 1,
    TEXF_LINEAR = 2,
    TEXF_ANISOTROPIC = 3,

    TADDRESS_WRAP = 1,
    TADDRESS_MIRROR = 2,
    TADDRESS_CLAMP = 3,
    TADDRESS_BORDER = 4,

    TCI_PASSTHRU = 0,
    TCI_CAMERASPACENORMAL = 0x10000,

    TTFF_DISABLE = 0,
    TTFF_COUNT2 = 2,
    TTFF_COUNT3 = 3,
};

// Compare functions, blend factors, cull modes, fog modes, shading, colour sources.
enum : u32 {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,

    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,

    CULL_NONE = 1,
    CULL_CW = 2,
    CULL_CCW = 3,

    FOG_NONE = 0,
    FOG_EXP = 1,
    FOG_EXP2 = 2,
    FOG_LINEAR = 3,

    SHADE_FLAT = 1,
    SHADE_GOURAUD = 2,

    MCS_MATERIAL = 0,
    MCS_COLOR1 = 1,
    MCS_COLOR2 = 2,
};

// Primitive types.
enum : u32 {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

// Surface formats the pipeline reads or writes.
enum : u32 {
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_P8 = 41,
    FMT_L8 = 50,
    FMT_D32 = 71,
    FMT_D15S1 = 73,
    FMT_D24S8 = 75,
    FMT_D24X8 = 77,
    FMT_D24X4S4 = 79,
    FMT_D16 = 80,
};

// Light types.
enum : u32 {
    LIGHT_POINT = 1,
    LIGHT_SPOT = 2,
    LIGHT_DIRECTIONAL = 3,
};

constexpr u32 kStages = 8;          // stages whose state is kept
constexpr u32 kBlendStages = 2;     // stages the combiner runs
constexpr u32 kMaxActiveLights = 8;

struct ColorValue {
    f32 r, g, b, a;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    f32 power;
};

struct Light {
    u32 type;
    ColorValue diffuse, specular, ambient;
    Vec3 position, direction;
    f32 range, falloff;
    f32 attenuation0, attenuation1, attenuation2;
    f32 theta, phi;
};

// A block of pixels in one of the formats above.
struct Surface {
    u8* bits;
    i32 pitch;
    u32 width, height;
    u32 format;
};

// A texture: its levels from the largest down, and for FMT_P8 levels the
// palette as 256 A8R8G8B8 words.
struct Texture {
    const Surface* level;
    u32 levelCount;
    const u32* palette;
};

struct Viewport {
    u32 x, y, width, height;
    f32 minZ, maxZ;
};

struct State {
    u32 rs[RS_COUNT];
    u32 tss[kStages][TSS_COUNT];
    Matrix world, view, projection;
    Matrix textureTransform[kStages];
    Material material;
    Light light[kMaxActiveLights];  // the enabled lights
    u32 lightCount;
    const Texture* texture[kStages];
    Viewport viewport;
    Surface target;
    Surface depth;  // bits null when there is no depth buffer
};

inline f32 RsFloat(const State& s, u32 rs) { return FloatFromBits(s.rs[rs]); }

}  // namespace ff
