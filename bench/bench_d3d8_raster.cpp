// Drawing through the reference device: a 640x480 frame of a lit, textured,
// fogged terrain of 30,000 triangles with depth, drawn as one indexed
// triangle list from a vertex buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/types.h"
#include "bench/offscreen_window.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr u32 kQuadsX = 150, kQuadsZ = 100;  // 2 x 150 x 100 = 30,000 triangles
// 151 x 101 = 15,251 vertices, below 65,536, so 16-bit indices reach them all. A finer grid has to
// stay under that limit.
constexpr u32 kVertices = (kQuadsX + 1) * (kQuadsZ + 1);
constexpr u32 kIndices = kQuadsX * kQuadsZ * 6;

// The fields must stay in the order that the vertex format fixes, without padding; sizeof(Vertex),
// 36 bytes, is also the stream's stride.
struct Vertex {  // XYZ | NORMAL | DIFFUSE | TEX1
    float x, y, z;
    float nx, ny, nz;
    DWORD diffuse;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A pure function of position, so Geometry can sample it beside a grid point to get the slope
// there. Heights stay within 2.1 units of zero.
float Height(float x, float z) { return 1.5f * std::sin(x * 0.35f) * std::cos(z * 0.27f) + 0.6f * std::sin(z * 0.9f + x * 0.2f); }

// Render states are DWORDs, so float settings such as the fog distances travel as their bit
// pattern: 1.0f becomes 0x3F800000, not 1.
DWORD Bits(float f) {
    DWORD b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Owns the scene's buffers and texture on top of the base's device. The constructor makes them
// before States, which binds them; with no device it stops early and the pointers stay null, so
// users must check device first.
struct Terrain : OffscreenDevice {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    IDirect3DTexture8* texture = nullptr;

    Terrain() : OffscreenDevice("RasterBenchClass", kWidth, kHeight) {
        if (!device) return;
        Geometry();
        Texture();
        States();
    }

    // Unbinds the resources before releasing them, so that the device holds no reference to them.
    // The base is destroyed after this body, so device can still be used here.
    ~Terrain() {
        if (device) {
            device->SetTexture(0, nullptr);
            device->SetStreamSource(0, nullptr, 0);
            device->SetIndices(nullptr, 0);
        }
        if (texture) texture->Release();
        if (vb) vb->Release();
        if (ib) ib->Release();
    }

    // A 60 x 60 unit rolling terrain in front of the camera.
    void Geometry() {
        device->CreateVertexBuffer(kVertices * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &vb);
        device->CreateIndexBuffer(kIndices * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
        BYTE* p = nullptr;
        vb->Lock(0, 0, &p, 0);
        Vertex* v = reinterpret_cast<Vertex*>(p);
        const float size = 60.0f, e = 0.05f;
        for (u32 j = 0; j <= kQuadsZ; ++j)
            for (u32 i = 0; i <= kQuadsX; ++i) {
                float x = (static_cast<float>(i) / kQuadsX - 0.5f) * size;
                float z = static_cast<float>(j) / kQuadsZ * size + 1.0f;
                // Central differences over 2 x 0.05 units give the slopes along x and z; the
                // normal is then (-dx, 1, -dz) scaled to unit length.
                float dx = (Height(x + e, z) - Height(x - e, z)) / (2 * e);
                float dz = (Height(x, z + e) - Height(x, z - e)) / (2 * e);
                float inv = 1.0f / std::sqrt(dx * dx + 1 + dz * dz);
                // The remainder by 96 keeps red and green within 160 to 255, so neither can carry
                // into the channel above it.
                DWORD shade = 0xFF000000u | ((160 + (i * 7) % 96) << 16) | ((160 + (j * 5) % 96) << 8) | 200;
                *v++ = Vertex{x, Height(x, z), z, -dx * inv, inv, -dz * inv, shade, i / 8.0f, j / 8.0f};
            }
        vb->Unlock();
        ib->Lock(0, 0, &p, 0);
        u16* idx = reinterpret_cast<u16*>(p);
        for (u32 j = 0; j < kQuadsZ; ++j)
            for (u32 i = 0; i < kQuadsX; ++i) {
                // Vertices lie row by row, 151 to a row: the first quad has a = 0, b = 1, c = 151,
                // d = 152. The largest index is 15,250.
                u16 a = static_cast<u16>(j * (kQuadsX + 1) + i), b = static_cast<u16>(a + 1);
                u16 c = static_cast<u16>(a + kQuadsX + 1), d = static_cast<u16>(c + 1);
                // Two triangles sharing the edge b-c, both wound the same way.
                const u16 quad[6] = {a, c, b, b, c, d};
                std::memcpy(idx, quad, sizeof quad);
                idx += 6;
            }
        ib->Unlock();
    }

    // A 256x256 checker with its whole mip chain.
    void Texture() {
        // A level count of 0 asks for the full chain, here nine levels from 256 down to 1.
        device->CreateTexture(256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        for (UINT l = 0, size = 256; l < texture->GetLevelCount(); ++l, size /= 2) {
            D3DLOCKED_RECT lr;
            texture->LockRect(l, &lr, nullptr, 0);
            for (UINT y = 0; y < size; ++y)
                for (UINT x = 0; x < size; ++x) {
                    // Texel positions are scaled to the top level, where a square is 32 texels
                    // wide, so the squares line up across levels. At size 8 a texel covers one
                    // square; from size 4 down the scaled square numbers are all even, so those
                    // levels are a single colour.
                    DWORD t = (((x * 256 / size / 32) ^ (y * 256 / size / 32)) & 1) ? 0xFFE0C090u : 0xFF608040u;
                    // Rows are lr.Pitch bytes apart, which need not equal 4 * size.
                    std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + 4 * x, &t, 4);
                }
            texture->UnlockRect(l);
        }
    }

    void States() {
        // Camera 6 units up, pitched down; 60 degree view, near 0.5, far 80.
        const float n = 0.5f, f = 80.0f, cot = 1.0f / std::tan(0.5236f), aspect = 4.0f / 3.0f;
        // For row vectors: _34 copies view z into w, and after the division depth is 0 at z = 0.5
        // and 1 at z = 80.
        D3DMATRIX proj{};
        proj._11 = cot / aspect;
        proj._22 = cot;
        proj._33 = f / (f - n);
        proj._34 = 1.0f;
        proj._43 = -n * f / (f - n);
        device->SetTransform(D3DTS_PROJECTION, &proj);
        const float c = std::cos(0.45f), s = std::sin(0.45f), height = 6.0f;
        // Moves the camera point (0, 6, 0) to the origin, then turns about x by 0.45 radians,
        // roughly 26 degrees. The translation in _42 and _43 is already rotated, so it must change
        // along with the angle.
        D3DMATRIX view{};
        view._11 = view._44 = 1.0f;
        view._22 = c;
        view._32 = s;
        view._23 = -s;
        view._33 = c;
        view._42 = -height * c;
        view._43 = height * s;
        device->SetTransform(D3DTS_VIEW, &view);

        // Diffuse stays zero here because, with the default material sources, lighting takes the
        // diffuse colour from the vertices.
        D3DMATERIAL8 mat{};
        mat.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
        device->SetMaterial(&mat);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = D3DCOLORVALUE{1, 1, 0.9f, 1};
        light.Direction = D3DVECTOR{0.4f, -0.8f, 0.45f};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0xFF404040u);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGCOLOR, 0xFF808080u);
        // Linear fog starts at depth 20 and is complete at 60, so a vertex at depth 40 is half
        // fogged.
        device->SetRenderState(D3DRS_FOGSTART, Bits(20.0f));
        device->SetRenderState(D3DRS_FOGEND, Bits(60.0f));
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
        // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline,
        // which uses the transforms, light and fog set above.
        device->SetVertexShader(kFvf);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->SetIndices(ib, 0);
    }

    // Returns only whether the draw call succeeded; the results of the other calls are dropped.
    bool Frame() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0);
        device->BeginScene();
        HRESULT hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kVertices, 0, kIndices / 3);
        device->EndScene();
        Finish();
        return SUCCEEDED(hr);
    }
};

void BM_TerrainFrame(benchmark::State& state) {
    Terrain terrain;
    // One untimed frame proves that drawing works before the loop, which ignores the result.
    if (!terrain.device || !terrain.Frame()) {
        state.SkipWithError("no device or the draw failed");
        return;
    }
    for (auto _ : state) terrain.Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond);

// The 2D path: 200 alpha-blended, textured 48x48 screen quads (HUD and
// particles) over the terrain's target, drawn from user memory.
void BM_BlendedScreenQuads(benchmark::State& state) {
    // Positions are already in pixels, with rhw = 1, so the camera matrices do not apply. The
    // layout must match the format code set below.
    struct Quad {
        float x, y, z, rhw;
        DWORD diffuse;
        float u, v;
    };
    // Used for its device, bound texture and linear filters; the terrain itself is not drawn here.
    Terrain terrain;
    IDirect3DDevice8* d = terrain.device;
    if (!d) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<Quad> quads;
    for (int i = 0; i < 200; ++i) {
        // The remainders keep each 48-pixel quad inside the target while scattering them: i = 7
        // lands at (87, 371).
        float x = static_cast<float>((i * 97) % (kWidth - 48)), y = static_cast<float>((i * 53) % (kHeight - 48));
        DWORD c = 0x80FFFFFFu;
        Quad q[6] = {{x, y, 0, 1, c, 0, 0},           {x + 48, y, 0, 1, c, 1, 0}, {x, y + 48, 0, 1, c, 0, 1},
                     {x, y + 48, 0, 1, c, 0, 1},      {x + 48, y, 0, 1, c, 1, 0}, {x + 48, y + 48, 0, 1, c, 1, 1}};
        quads.insert(quads.end(), q, q + 6);
    }
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Stage 0 would by default take alpha from the texture alone, which is opaque here.
    // Multiplying by the diffuse alpha 0x80 makes the quads about half transparent.
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Nothing is cleared between iterations, so each one blends over the picture left by the last.
    for (auto _ : state) {
        d->BeginScene();
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 400, quads.data(), sizeof(Quad));
        d->EndScene();
        terrain.Finish();
    }
    // Counts quads, not triangles: 400 triangles make 200 items per iteration.
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_BlendedScreenQuads)->Unit(benchmark::kMillisecond);

}  // namespace
