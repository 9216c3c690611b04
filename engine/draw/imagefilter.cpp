#include "engine/draw/imagefilter.h"

#include <cstdint>

#include "engine/draw/camera.h"
#include "engine/draw/image.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/raster.h"

namespace {

constexpr u32 kBlurPasses = 8;

// One white strip over the target with the source as texture, drawn by the
// filter camera; the texture shifted by offset texels.
void Pass(ImageQuad* image, Raster* source, Raster* target, bool alphaBlend, f32 offset) {
    Camera* camera = image->filterCamera;
    camera->frameBuffer = target;
    if (!CameraBeginUpdate(camera)) return;
    const f32 w = static_cast<f32>(target->width), h = static_cast<f32>(target->height);
    const f32 du = offset / w, dv = offset / h;
    const f32 z = Im2DGetNearScreenZ();
    Im2DVertex strip[4] = {{0.0f, 0.0f, z, 1.0f, 0xFFFFFFFFu, du, dv},
                           {w, 0.0f, z, 1.0f, 0xFFFFFFFFu, 1.0f + du, dv},
                           {0.0f, h, z, 1.0f, 0xFFFFFFFFu, du, 1.0f + dv},
                           {w, h, z, 1.0f, 0xFFFFFFFFu, 1.0f + du, 1.0f + dv}};
    RenderStateSet(RenderStateTextureRaster, reinterpret_cast<std::uintptr_t>(source));
    RenderStateSet(RenderStateTextureFilter, 2);
    RenderStateSet(RenderStateZTestEnable, 0);
    RenderStateSet(RenderStateZWriteEnable, 0);
    RenderStateSet(RenderStateCullMode, 1);
    RenderStateSet(RenderStateVertexAlphaEnable, alphaBlend ? 1 : 0);
    RenderStateSet(RenderStateSrcBlend, alphaBlend ? 5 : 2);
    RenderStateSet(RenderStateDestBlend, alphaBlend ? 6 : 1);
    Im2DRenderPrimitive(PrimTypeTriStrip, strip, 4);
    CameraEndUpdate(camera);
}

}  // namespace

u32 ImageFilter_Create(ImageQuad* image, u32 level) {
    const i32 w = static_cast<i32>(image->width), h = static_cast<i32>(image->height);
    image->rasters[0] = RasterCreate(w, h, 0, RasterTypeCameraTexture);
    if (!image->rasters[0]) return 0;
    if (level == 0) return 1;
    const u32 shift = level - 1 < 31 ? level - 1 : 31;
    image->filterWidth = image->width >> shift ? image->width >> shift : 1;
    image->filterHeight = image->height >> shift ? image->height >> shift : 1;
    image->filterCamera = CameraCreate();
    image->filterFrame = FrameCreate();
    const i32 fw = static_cast<i32>(image->filterWidth), fh = static_cast<i32>(image->filterHeight);
    image->filterRasterA = RasterCreate(fw, fh, 0, RasterTypeCameraTexture);
    image->filterRasterB = RasterCreate(fw, fh, 0, RasterTypeCameraTexture);
    if (!image->filterCamera || !image->filterFrame || !image->filterRasterA || !image->filterRasterB) return 0;
    ObjectHasFrameSetFrame(&image->filterCamera->object, image->filterFrame);
    CameraSetProjection(image->filterCamera, CameraParallel);
    return 1;
}

void ImageFilter_Run(ImageQuad* image) {
    Raster* picture = image->rasters[0];
    if (!picture || !image->source->colourRaster) return;
    // A camera update may not hold another: the main camera's pauses.
    const u32 mainOpen = Camera_IsUpdating();
    if (mainOpen) Camera_BeginMain(0);
    Raster* view = image->source->colourRaster;
    // A filtered copy is made straight from the view when the view covers a
    // whole picture of the copy's size: the blur overwrites the copy anyway,
    // so copying the view into it first would cost a full picture's pixels
    // for nothing.
    Raster* whole = view->parent;
    const bool direct = image->filterCamera && view->width == whole->width && view->height == whole->height &&
                        whole->width == picture->width && whole->height == picture->height;
    if (!direct && RasterPushContext(picture)) {
        RasterRender(view, 0, 0);
        RasterPopContext();
    }
    if (image->filterCamera) {
        Pass(image, direct ? whole : picture, image->filterRasterB, true, 0.5f);
        for (u32 i = 0; i < kBlurPasses; ++i) {
            Pass(image, image->filterRasterB, image->filterRasterA, false, 1.0f);
            Pass(image, image->filterRasterA, image->filterRasterB, false, 0.0f);
        }
        Pass(image, image->filterRasterB, picture, true, 0.0f);
        image->filterCamera->frameBuffer = nullptr;
    }
    if (mainOpen) Camera_BeginMain(1);
}

void ImageFilter_Destroy(ImageQuad* image) {
    if (image->filterCamera) {
        ObjectHasFrameSetFrame(&image->filterCamera->object, nullptr);
        image->filterCamera->frameBuffer = nullptr;
        CameraDestroy(image->filterCamera);
    }
    if (image->filterFrame) FrameDestroy(image->filterFrame);
    if (image->filterRasterA) RasterDestroy(image->filterRasterA);
    if (image->filterRasterB) RasterDestroy(image->filterRasterB);
    image->filterCamera = nullptr;
    image->filterFrame = nullptr;
    image->filterRasterA = image->filterRasterB = nullptr;
}
