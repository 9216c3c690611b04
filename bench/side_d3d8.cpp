/*
 * Draws the side-by-side scenes with Direct3D 8's fixed-function pipeline and reads the picture
 * back. The constructor uploads the mipmapped texture and sets the state that is the same for all
 * batches; Frame switches the rest through SetStates before each draw. World vertices go to the
 * device straight from the batch, while screen ones are repacked first. Frame and Pixels use the
 * device unchecked, so Ready must be true before either is called.
 */
#include "bench/side_d3d8.h"

#include <cstring>

namespace side {

namespace {

// Vertex goes to the device as it lies in memory, so its fields must keep this order: position,
// normal, colour, u and v, 12 + 12 + 4 + 8 = 36 bytes.
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The field order and the 28-byte size must match kScreenFvf.
struct ScreenVertex {
    f32 x, y, z, rhw;
    u32 color;
    f32 u, v;
};

// Render states are DWORDs, so a float travels as its bit pattern: 1.0f becomes 0x3F800000, where
// a cast would give 1.
DWORD Bits(f32 f) {
    DWORD b;
    std::memcpy(&b, &f, 4);
    return b;
}

D3DMATRIX ToD3D(const Matrix& m) {
    D3DMATRIX r;
    std::memcpy(&r, &m, sizeof r);
    return r;
}

}  // namespace

DeviceRenderer::DeviceRenderer() : device_("SideBySideClass", kWidth, kHeight) {
    IDirect3DDevice8* d = device_.device;
    if (!d || FAILED(d->CreateTexture(kTextureSize, kTextureSize, TextureLevels(), 0, D3DFMT_A8R8G8B8,
                                      D3DPOOL_MANAGED, &texture_)))
        return;
    for (u32 l = 0; l < TextureLevels(); ++l) {
        const std::vector<u32> texels = TextureLevel(l);
        const u32 size = kTextureSize >> l;
        D3DLOCKED_RECT lr;
        texture_->LockRect(l, &lr, nullptr, 0);
        for (u32 y = 0; y < size; ++y)
            std::memcpy(static_cast<u8*>(lr.pBits) + y * lr.Pitch, &texels[y * size], size * 4);
        texture_->UnlockRect(l);
    }
    const D3DMATRIX view = ToD3D(ViewMatrix()), projection = ToD3D(ProjectionMatrix());
    d->SetTransform(D3DTS_VIEW, &view);
    d->SetTransform(D3DTS_PROJECTION, &projection);
    // Diffuse stays zero because lighting takes it from the vertex colour by default; white
    // ambient lets the global ambient through unchanged.
    D3DMATERIAL8 material{};
    material.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
    d->SetMaterial(&material);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{kLightDiffuse[0], kLightDiffuse[1], kLightDiffuse[2], kLightDiffuse[3]};
    light.Direction = D3DVECTOR{kLightDirection[0], kLightDirection[1], kLightDirection[2]};
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
    d->SetRenderState(D3DRS_AMBIENT, kAmbient);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    d->SetRenderState(D3DRS_FOGCOLOR, kFogColor);
    d->SetRenderState(D3DRS_FOGSTART, Bits(kFogStart));
    d->SetRenderState(D3DRS_FOGEND, Bits(kFogEnd));
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // By default stage 0 modulates colour but takes alpha from the texture alone; this brings in
    // the vertex alpha too.
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
}

// device_ is destroyed after this body, so the device is still alive while the texture is unbound
// and released.
DeviceRenderer::~DeviceRenderer() {
    if (device_.device) device_.device->SetTexture(0, nullptr);
    if (texture_) texture_->Release();
}

// Sets each varying state whether on or off, so nothing carries over from the batch before.
void DeviceRenderer::SetStates(const Batch& b) {
    IDirect3DDevice8* d = device_.device;
    d->SetRenderState(D3DRS_SHADEMODE, b.flat ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
    d->SetRenderState(D3DRS_ZENABLE, b.depth);
    d->SetRenderState(D3DRS_LIGHTING, b.lit);
    d->SetRenderState(D3DRS_FOGENABLE, b.fog);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, b.blend);
    d->SetTexture(0, b.filter == Filter::None ? nullptr : texture_);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER,
                            b.filter == Filter::LinearMipLinear  ? D3DTEXF_LINEAR
                            : b.filter == Filter::LinearMipPoint ? D3DTEXF_POINT
                                                                 : D3DTEXF_NONE);
    d->SetVertexShader(b.screen ? kScreenFvf : kWorldFvf);
}

bool DeviceRenderer::Frame(const Scene& scene) {
    IDirect3DDevice8* d = device_.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColor, 1.0f, 0);
    d->BeginScene();
    bool ok = true;
    for (const Batch& b : scene.batches) {
        SetStates(b);
        const void* vertices = b.vertices.data();
        UINT stride = sizeof(Vertex);
        if (b.screen) {
            // The screen batches share this buffer, which works because the draw finishes reading
            // user memory before it returns.
            screenVertices_.resize(b.vertices.size() * sizeof(ScreenVertex));
            for (std::size_t i = 0; i < b.vertices.size(); ++i) {
                const Vertex& v = b.vertices[i];
                const ScreenVertex s{v.x, v.y, v.z, 1.0f, v.color, v.u, v.v};
                std::memcpy(&screenVertices_[i * sizeof s], &s, sizeof s);
            }
            vertices = screenVertices_.data();
            stride = sizeof(ScreenVertex);
        }
        // After one failure ok skips the remaining draws, but the scene is still ended. Leftover
        // indices are dropped: 7 give 2 triangles.
        ok = ok && SUCCEEDED(d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(b.vertices.size()),
                                                       static_cast<UINT>(b.indices.size() / 3), b.indices.data(),
                                                       D3DFMT_INDEX16, vertices, stride));
    }
    d->EndScene();
    device_.Finish();
    return ok;
}

std::vector<u32> DeviceRenderer::Pixels() {
    // The back buffer is not lockable: read it through an image surface.
    std::vector<u32> pixels(kWidth * kHeight);
    IDirect3DDevice8* d = device_.device;
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* image = nullptr;
    D3DLOCKED_RECT lr;
    // Each step runs only if the one before succeeded; after a failure the pixels stay zero.
    // CopyRects does not convert, so the image has the back buffer's format.
    if (SUCCEEDED(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
        SUCCEEDED(d->CreateImageSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, &image)) &&
        SUCCEEDED(d->CopyRects(back, nullptr, 0, image, nullptr)) &&
        SUCCEEDED(image->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[y * kWidth], static_cast<const u8*>(lr.pBits) + y * lr.Pitch, kWidth * 4);
        image->UnlockRect();
    }
    if (image) image->Release();
    if (back) back->Release();
    return pixels;
}

}  // namespace side
