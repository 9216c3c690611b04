// The sample track's sign boards as ad surfaces: with the loopback test ad
// server the boards show its ad once the player has looked away; without a
// server the track looks as it always does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "adclient/admanager.h"
#include "adclient/admanager_records.h"
#include "adclient/client_fixture.h"
#include "adclient/server_keys.h"
#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/core/config.h"
#include "engine/core/datacache.h"
#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "tools/adserver/adserver.h"
#include "tools/texmake/texture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_log;

void DrawScene(ViewCamera* camera, FrameNode*, void* scene) {
    Camera_Clear(camera, 1, 1);
    FrameNode_DrawTree(nullptr, camera->camera, static_cast<FrameNode*>(scene));
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The pixels of a texture's raster, row by row.
std::vector<u8> Pixels(Texture* texture) {
    Raster* raster = texture->raster;
    const u8* pixels = RasterLock(raster, 0, RasterLockRead);
    if (!pixels) return {};
    std::vector<u8> rows;
    const size_t row = static_cast<size_t>(raster->width) * (raster->depth / 8);
    for (i32 y = 0; y < raster->height; ++y) rows.insert(rows.end(), pixels + y * raster->stride, pixels + y * raster->stride + row);
    RasterUnlock(raster);
    return rows;
}

// An ad of the size: a yellow roundel between two yellow bands on blue, as
// PNG bytes (also left in "ad.png").
std::string AdImage(i32 width, i32 height) {
    TexDescription ad;
    ad.width = width;
    ad.height = height;
    ad.pattern = "paint";
    const u8 blue[4] = {30, 60, 200, 255}, yellow[4] = {250, 220, 40, 255};
    std::copy(blue, blue + 4, ad.colour);
    std::copy(yellow, yellow + 4, ad.logo);
    return Tex_Write("ad.png", Tex_Draw(ad), width, height) ? ReadBytes("ad.png") : std::string();
}

Texture* BoardFace(Mesh* mesh) { return GeometryGetMaterial(AtomicGetGeometry(mesh->atomic), 0)->texture; }

// The sample track in a folder of its own, with its configurations, the ad
// key file and the loopback test ad server serving one ad for the boards.
class AdSurface : public WithServerKeys<DrawTest> {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        ASSERT_FALSE(EnterOwnFolder("orx-ads", {"Data/Tracks/Test", "Data/Cache"}).empty());
        std::ofstream("Data/adkey.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(keys->packet), ADC_KEY_PACKET_SIZE);
        // The ad is as large as the boards' own face.
        media = AdImage(64, 32);

        Cache_Init(6);
        Cfg_Init();
        LwoObject_Init();
        Mesh_Init();
        Scene_Init();
        // The manager's log is kept, to know when the media is in hand.
        AdEngineHooks hooks = Ads_EngineHooks();
        hooks.log = [](const char* text) { g_log.push_back(text); };
        Ads_SetEngineHooks(&hooks);
        g_log.clear();
        static const AdRaceHooks race{[] { return "Tracks\\Test\\Test.cfg"; }, []() -> u32 { return 1; }};
        Ads_SetRaceHooks(&race);

        root = FrameNode_Create(nullptr);
        ambient = Light_Create(root, LIGHT_AMBIENT);
        Light_SetColour(ambient, 70, 70, 80);
        Light_SetOn(ambient, 1);
        view = Camera_CreateScaled(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 400.0f);
        ASSERT_NE(view, nullptr);
        Camera_SetPreRenderCallback(view, DrawScene, root);
        // Behind the boards, looking at their backs.
        behind = FrameNode_Create(nullptr);
        const Vector3d position{0.0f, 8.0f, 60.0f}, at{0.0f, 0.0f, -1.0f}, up{0.0f, 1.0f, 0.0f};
        FrameNode_SetPosition(behind, &position);
        FrameNode_SetOrientation(behind, &at, &up);

        AdServerZone zone;
        zone.crexes.push_back(AdServerCrex{101, 501, media, "/media/banner01.png"});
        zone.elements.push_back({11, "ADOBJECT-BANNER01", {101}});
        server = std::make_unique<AdServer>(zone, keys->privateKey);
        ASSERT_TRUE(server->Start());
        PortSwapConnection::serverPort = server->Port();
        Adc_SetConnectionFactory(PortSwapConnection::Make);
    }
    void TearDown() override {
        Ads_Shutdown();
        if (server) server->Stop();
        Adc_SetConnectionFactory(nullptr);
        Ads_SetRaceHooks(nullptr);
        // The manager logs once more as the program ends, after the log
        // kept here is gone.
        AdEngineHooks hooks = Ads_EngineHooks();
        hooks.log = nullptr;
        Ads_SetEngineHooks(&hooks);
        if (scene) Scene_Free(scene);
        if (view) Camera_Destroy(view);
        Scene_Shutdown();
        Mesh_Shutdown();
        LeaveOwnFolder();
        DrawTest::TearDown();
    }

    void LoadScene() {
        scene = Scene_Load("Tracks\\Test\\Test.lws", root, 0);
        ASSERT_NE(scene, nullptr);
        Scene_CreateLights(scene);
        f32 fov = 0.0f;
        eye = Scene_GetCamera(scene, 0, &fov);
        Camera_SetFov(view, fov);
        for (i32 i = 0; i < scene->itemCount; ++i) {
            Mesh* mesh = FrameNode_GetMesh(scene->frames[i]);
            if (mesh && std::strstr(mesh->name, "ADOBJECT-")) boards.push_back(mesh);
        }
        ASSERT_EQ(boards.size(), 2u);
    }

    // One frame of the game: the ads' update, then the track drawn from
    // the node.
    std::vector<u32> Frame(FrameNode* from) {
        Ads_Update(1.0f / 30);
        BeginFrame();
        Camera_Render(view, Camera_GetWorld(), from);
        return EndFrame();
    }

    static bool Logged(const std::string& line) {
        return std::find(g_log.begin(), g_log.end(), line) != g_log.end();
    }

    std::unique_ptr<AdServer> server;
    std::string media;
    FrameNode* root = nullptr;
    FrameNode* eye = nullptr;
    FrameNode* behind = nullptr;
    Light* ambient = nullptr;
    ViewCamera* view = nullptr;
    LwsScene* scene = nullptr;
    std::vector<Mesh*> boards;
};

// What makes the picture right: the track as in the sample track's picture,
// but both sign boards show the served ad, a yellow roundel between two
// yellow bands on blue, in place of their orange and white stripes.
TEST_F(AdSurface, TheBoardsShowTheServedAdAfterThePlayerLookedAway) {
    ASSERT_EQ(Ads_Startup(), 1u) << ::testing::PrintToString(g_log);
    LoadScene();
    const std::vector<u8> ownFace = Pixels(BoardFace(boards[0]));
    // Until the media is in hand, or the zone is in trouble (it would be
    // asked for again only 300 updates on).
    const auto zoneTrouble = [] {
        return std::any_of(g_log.begin(), g_log.end(),
                           [](const std::string& line) { return line.rfind("Zone has problems.", 0) == 0; });
    };
    const char inHand[] = "Request for Ad Media successfully retrieved data.";
    ASSERT_TRUE(PumpUntil([&] { return Logged(inHand) || zoneTrouble(); }, [] { Ads_Update(1.0f / 30); }));
    ASSERT_TRUE(Logged(inHand)) << ::testing::PrintToString(g_log);
    // Both boards bear one ad name: one download.
    const std::vector<std::string> paths = server->Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/media/banner01.png"), 1);

    // While the player looks at the boards they keep their own face.
    for (int frame = 0; frame < 3; ++frame) Frame(eye);
    EXPECT_EQ(Pixels(BoardFace(boards[0])), ownFace);

    // Three frames from behind, and the next one swaps the ad in.
    for (int frame = 0; frame < 4; ++frame) Frame(behind);
    EXPECT_EQ(ReadBytes("Streams/MRoot/ADOBJECT-BANNER01.png"), media);
    Texture* served = TextureRead("ad", nullptr);
    ASSERT_NE(served, nullptr);
    for (Mesh* board : boards) EXPECT_EQ(Pixels(BoardFace(board)), Pixels(served));
    TextureDestroy(served);
    EXPECT_TRUE(MatchesGoldenImage("track_scene_ads", Frame(eye)));
}

// The ad's bytes with the picture size in its header changed: a small file
// that claims a huge picture (its body no longer matches and would not
// decode).
std::string ClaimingSize(std::string png, u32 width, u32 height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    return png;
}

// Media the board's face cannot take leaves the face as it is. The size
// comes from the picture's header, before it is decoded.
TEST_F(AdSurface, MediaOfAnotherSizeOrNotAnImageIsNotInstalled) {
    ASSERT_EQ(Ads_Startup(), 1u);
    LoadScene();
    const std::vector<u8> ownFace = Pixels(BoardFace(boards[0]));
    const struct {
        std::string media;
        const char* line;  // logged, or null
    } cases[] = {
        {AdImage(32, 32), "* Texture dimension mismatch. ADOBJECT-BANNER01 is 64X32X32. Admedia is 32X32X32 *"},
        {ClaimingSize(AdImage(64, 32), 7800, 7800),
         "* Texture dimension mismatch. ADOBJECT-BANNER01 is 64X32X32. Admedia is 7800X7800X32 *"},
        {"not an image", nullptr},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const u8*>(c.media.data());
        const u32 size = static_cast<u32>(c.media.size());
        EXPECT_EQ(Ads_EngineHooks().installMedia(boards[0], "ADOBJECT-BANNER01", bytes, size), 0u);
        EXPECT_EQ(Pixels(BoardFace(boards[0])), ownFace);
        if (c.line) {
            EXPECT_TRUE(Logged(c.line)) << ::testing::PrintToString(g_log);
        }
    }
}

TEST_F(AdSurface, WithoutAServerTheTrackLooksAsItAlwaysDoes) {
    server->Stop();
    ASSERT_EQ(Ads_Startup(), 1u) << ::testing::PrintToString(g_log);
    LoadScene();
    for (int frame = 0; frame < 4; ++frame) Frame(behind);
    EXPECT_TRUE(Logged("Zone has problems. ADC_STATUS_OBJECT_NOT_FOUND."));
    EXPECT_TRUE(MatchesGoldenImage("track_scene", Frame(eye)));
}

}  // namespace
