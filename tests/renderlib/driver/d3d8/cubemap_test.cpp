// Cube-map rasters: six square faces, one selected at a time.
#include <vector>

#include "rasterfixture.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8rastercreate.h"
#include "renderlib/driver/d3d8/d3d8rasterquery.h"
#include "renderlib/src/imageraster.h"

namespace {

// Makes cube rasters and fills their faces. D3D8CubeMapSetLockFace chooses the face that later
// copies, locks, clears and camera updates work on, so each helper or test selects a face before
// it touches pixels.
class CubeMaps : public RasterTest {
protected:
    void StartWithCubeMaps() {
        // The profile has to offer cube textures before the driver starts.
        D3DRef_Profile().cubeTextures = true;
        StartDriver();
    }
    Raster* Cube(i32 edge, i32 format) {
        Raster* raster = D3D8RasterCreateCubeMap(edge, format);
        // Creation returns null when refused, and only real rasters join the fixture's list.
        if (raster) rasters.push_back(raster);
        return raster;
    }
    // Each face filled with its own colour.
    void FillFaces(Raster* cube) {
        for (i32 face = 0; face < 6; ++face) {
            // The selection stays in force after this loop, so the last face filled, face 5, is
            // the current one when it returns.
            ASSERT_EQ(D3D8CubeMapSetLockFace(cube, face), 1);
            Image* image = MakeImage(cube->width, cube->height, 32, {FaceColour(face)});
            ASSERT_NE(RasterSetFromImage(cube, image), nullptr);
            ImageDestroy(image);
        }
    }
    // Red runs from 0 for face 0 to 200 for face 5, which stays within a byte and gives each face
    // a colour of its own.
    static u32 FaceColour(i32 face) { return Rgba(40 * static_cast<u32>(face), 255, 0, 255); }
};

TEST_F(CubeMaps, OnlyADeviceWithCubeMapsMakesThem) {
    StartDriver();
    EXPECT_EQ(D3D8RasterCreateCubeMap(8, RasterTypeTexture | RasterFormat8888), nullptr);
    EXPECT_EQ(TakeErrorCode(), ErrInvalidRasterFormat);
}

TEST_F(CubeMaps, EachFaceKeepsItsOwnPixels) {
    StartWithCubeMaps();
    Raster* cube = Cube(8, RasterTypeTexture | RasterFormat8888 | RasterFormatMipmap);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(D3D8RasterIsCubeMap(cube), 1);
    EXPECT_EQ(cube->width, 8);
    EXPECT_EQ(cube->height, 8);
    // Levels halve down to one pixel: 8, 4, 2 and 1 make four.
    EXPECT_EQ(RasterGetNumLevels(cube), 4);
    FillFaces(cube);
    // If the faces shared storage, each of them would show the colour written last, that of face
    // 5.
    for (i32 face = 5; face >= 0; --face) {
        SCOPED_TRACE(face);
        ASSERT_EQ(D3D8CubeMapSetLockFace(cube, face), 1);
        EXPECT_EQ(ReadBack(cube), std::vector<u32>(64, FaceColour(face)));
    }
    // No face beyond the sixth, none while locked, none of a plain texture.
    EXPECT_EQ(D3D8CubeMapSetLockFace(cube, 6), 0);
    EXPECT_EQ(D3D8CubeMapSetLockFace(cube, -1), 0);
    ASSERT_NE(RasterLock(cube, 0, RasterLockRead), nullptr);
    EXPECT_EQ(D3D8CubeMapSetLockFace(cube, 1), 0);
    RasterUnlock(cube);
    Raster* plain = MakeRaster(8, 8, RasterTypeTexture | RasterFormat8888);
    EXPECT_EQ(D3D8RasterIsCubeMap(plain), 0);
    EXPECT_EQ(D3D8CubeMapSetLockFace(plain, 1), 0);
    // Faces are square and a cube is a texture or camera texture.
    EXPECT_EQ(D3D8RasterCreateCubeMap(0, RasterTypeTexture | RasterFormat8888), nullptr);
    EXPECT_EQ(D3D8RasterCreateCubeMap(8, RasterTypeZBuffer), nullptr);
}

TEST_F(CubeMaps, ACameraRendersIntoTheSelectedFaceAcrossADeviceReset) {
    StartWithCubeMaps();
    Raster* cube = Cube(16, RasterTypeCameraTexture);
    ASSERT_NE(cube, nullptr);
    Camera* camera = MakeCamera(cube, nullptr);
    FillFaces(cube);
    const RGBA red = {255, 0, 0, 255};
    // The clear and the update that follow both go to face 3, the one selected here.
    ASSERT_EQ(D3D8CubeMapSetLockFace(cube, 3), 1);
    ASSERT_EQ(CameraClear(camera, &red, CameraClearImage), camera);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    CameraEndUpdate(camera);
    EXPECT_EQ(ReadBack(cube), std::vector<u32>(256, Rgba(255, 0, 0, 255)));
    // The face next to it must still hold its fill, which shows that the clear did not spill over.
    ASSERT_EQ(D3D8CubeMapSetLockFace(cube, 2), 1);
    EXPECT_EQ(ReadBack(cube), std::vector<u32>(256, FaceColour(2)));

    // Render-target faces live in video memory: made again as a cube.
    D3DRef_LoseDevice(d3d8Driver.device);
    D3DRef_RegainDevice(d3d8Driver.device);
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    CameraEndUpdate(camera);
    EXPECT_EQ(D3D8RasterIsCubeMap(cube), 1);
    // The base interface is enough to ask for the type, whichever kind of texture the driver made.
    // Only the kind is checked, because the contents of video memory are lost with the device.
    IDirect3DBaseTexture8* resource = static_cast<IDirect3DBaseTexture8*>(D3D8RasterGetExt(cube)->resource);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetType(), D3DRTYPE_CUBETEXTURE);
}

}  // namespace
