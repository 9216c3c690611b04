/*
 * Times Direct3D 8 work on an off-screen window: the fixed cost of clearing and presenting,
 * copying the back buffer to a system-memory image, and a frame of many small textured draws. The
 * benchmarks take their device from a Frame, whose lifetime spans the whole run. Resources are
 * created before the timed loop and released after it, while the device still exists.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "bench/offscreen_window.h"

namespace {

// An off-screen window with a windowed device at width x height.
struct Frame : OffscreenDevice {
    Frame(int width, int height) : OffscreenDevice("BenchClass", width, height) {}
};

// The fixed cost of every frame: clearing target and depth, then presenting.
void BM_ClearAndPresent(benchmark::State& state) {
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!frame.device) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        frame.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030, 1.0f, 0);
        frame.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClearAndPresent)->Args({640, 480})->Args({1024, 768});

// Reading a frame back as the driver does for camera locks.
void BM_CopyBackBufferToImage(benchmark::State& state) {
    Frame frame(1024, 768);
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* image = nullptr;
    frame.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    frame.device->CreateImageSurface(1024, 768, D3DFMT_X8R8G8B8, &image);
    for (auto _ : state) frame.device->CopyRects(back, nullptr, 0, image, nullptr);
    state.SetBytesProcessed(state.iterations() * 1024 * 768 * 4);
    image->Release();
    back->Release();
}
BENCHMARK(BM_CopyBackBufferToImage);

// The field order is fixed by kPatchFvf: position, then diffuse colour, then one pair of texture
// coordinates. The struct's size is also the stream stride, so a new field needs a matching change
// in the format.
struct PatchVertex {  // XYZ | DIFFUSE | TEX1
    float x, y, z;
    DWORD diffuse;
    float u, v;
};
constexpr DWORD kPatchFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A patch of 5 x 2 quads, 20 triangles, 1.5 x 0.6 units.
IDirect3DVertexBuffer8* MakePatch(IDirect3DDevice8* device) {
    IDirect3DVertexBuffer8* vb = nullptr;
    // Ten quads of two triangles need 60 vertices, as no index buffer shares corners.
    device->CreateVertexBuffer(60 * sizeof(PatchVertex), D3DUSAGE_WRITEONLY, kPatchFvf, D3DPOOL_MANAGED, &vb);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    PatchVertex* v = reinterpret_cast<PatchVertex*>(p);
    auto at = [](int i, int j) {
        // With i up to 5 and j up to 2, red peaks at 240 and green falls to 140, so no channel
        // spills into its neighbour. The corner (5, 2) gives 0xC0F08CB4.
        const DWORD shade = 0xC0000000u | ((140 + 20 * i) << 16) | ((200 - 30 * j) << 8) | 180;
        return PatchVertex{0.3f * i, 0.3f * j, 0.05f * (i & 1), shade, 0.5f * i, 0.5f * j};
    };
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 5; ++i) {
            // Both triangles share the diagonal from (i + 1, j) to (i, j + 1) and wind the same
            // way.
            const PatchVertex quad[6] = {at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            std::memcpy(v, quad, sizeof quad);
            v += 6;
        }
    vb->Unlock();
    return vb;
}

// A 64 x 64 checker.
IDirect3DTexture8* MakeChecker(IDirect3DDevice8* device) {
    IDirect3DTexture8* texture = nullptr;
    device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT lr;
    texture->LockRect(0, &lr, nullptr, 0);
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x) {
            // Squares are 8 texels wide: (8, 0) gives 1 and the light colour, (8, 8) gives 1 ^ 1 =
            // 0 and the dark one.
            const DWORD t = ((x / 8) ^ (y / 8)) & 1 ? 0xFFE0C090u : 0xFF608040u;
            // Rows are stepped by Pitch, which the driver may make larger than the 256 bytes of 64
            // texels.
            std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + 4 * x, &t, 4);
        }
    texture->UnlockRect(0);
    return texture;
}

// A frame of many small draws, as a game's are: textured, depth-tested
// patches of 20 triangles, each placed by its own world transform and every
// fourth one blended, cleared before and presented after.
void BM_ManySmallDraws(benchmark::State& state) {
    Frame frame(640, 480);
    IDirect3DDevice8* d = frame.device;
    if (!d) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DVertexBuffer8* vb = MakePatch(d);
    IDirect3DTexture8* texture = MakeChecker(d);
    // 0.5236 radian is half of a 60 degree vertical field of view, so cot is about 1.732. The 0.75
    // below is 480 / 640 and keeps the picture's proportions.
    const float n = 0.5f, f = 50.0f, cot = 1.0f / std::tan(0.5236f);
    D3DMATRIX proj{};
    proj._11 = cot * 0.75f;
    proj._22 = cot;
    // With _34 copying z into w, depth runs from 0 to 1: z = 0.5 gives 0.505 - 0.505 = 0, and z =
    // 50 gives (50.505 - 0.505) / 50 = 1.
    proj._33 = f / (f - n);
    proj._34 = 1.0f;
    proj._43 = -n * f / (f - n);
    d->SetTransform(D3DTS_PROJECTION, &proj);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTexture(0, texture);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetStreamSource(0, vb, sizeof(PatchVertex));
    d->SetVertexShader(kPatchFvf);
    const int draws = static_cast<int>(state.range(0));
    for (auto _ : state) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
        d->BeginScene();
        for (int i = 0; i < draws; ++i) {
            const float z = 8.0f + static_cast<float>(i % 11);
            D3DMATRIX world{};
            world._11 = world._22 = world._33 = world._44 = 1.0f;
            // 37 shares no factor with 160, nor 53 with 120, so the patches scatter over 160
            // columns and 120 rows before repeating. Scaling by z keeps the spread on screen alike
            // at depths 8 to 18. For i = 1, z is 9 and x is (0.231 - 0.55) * 9 * 1.1, about -3.16.
            world._41 = (static_cast<float>(i * 37 % 160) / 160.0f - 0.55f) * z * 1.1f;
            world._42 = (static_cast<float>(i * 53 % 120) / 120.0f - 0.55f) * z * 1.1f;
            world._43 = z;
            d->SetTransform(D3DTS_WORLD, &world);
            // Toggling this between draws makes state changes part of the measured cost; the blend
            // factors themselves are set once above.
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 4 == 0);
            d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 20);
        }
        d->EndScene();
        d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * draws);
    // The device holds references to what is bound, so both are unbound before the releases below.
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    texture->Release();
    vb->Release();
}
BENCHMARK(BM_ManySmallDraws)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
