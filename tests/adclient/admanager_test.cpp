// The ad manager on fake engine hooks against the loopback test ad server:
// binding, the download into the surfaces, the view test and the swap while
// no one looks, a binding in the zone leaving it, impressions during the
// race only, a game without a server, the loader's null check and the
// manager's last word.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "adclient/admanager.h"
#include "adclient/admanager_records.h"
#include "client_fixture.h"
#include "server_keys.h"
#include "tools/adserver/adserver.h"

namespace {

const char kTrackConfig[] = "Tracks\\Test\\Test.cfg";
const std::string kMedia = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\x21');

// What the fake engine and race answer and what they were asked.
struct FakeGame {
    std::map<std::string, std::string> config;  // "file|key" -> value
    std::string keyFile;
    std::map<void*, AdView> views;  // by mesh
    std::vector<std::pair<void*, std::string>> installs;
    std::vector<std::string> log;
    std::vector<std::pair<i32, u32>> errors;  // module id, code
    u32 raceRunning = 0;
};
FakeGame* g_game = nullptr;

u32 ConfigValue(const char* file, const char* key, char* out, u32 capacity) {
    const auto found = g_game->config.find(std::string(file) + "|" + key);
    if (found == g_game->config.end() || found->second.size() >= capacity) return 0;
    std::memcpy(out, found->second.c_str(), found->second.size() + 1);
    return 1;
}

u32 ReadFile(const char* name, void* buffer, u32 max, u32* size) {
    if (name != std::string("adkey.bin")) return 0;
    *size = static_cast<u32>(g_game->keyFile.size());
    std::memcpy(buffer, g_game->keyFile.data(), std::min<size_t>(max, g_game->keyFile.size()));
    return 1;
}

u32 ViewOf(void* mesh, void*, void*, AdView* view) {
    *view = g_game->views[mesh];
    return 1;
}

u32 InstallMedia(void* mesh, const char*, const u8* data, u32 size) {
    g_game->installs.emplace_back(mesh, std::string(reinterpret_cast<const char*>(data), size));
    return 1;
}

void Log(const char* text) { g_game->log.push_back(text); }

void Error(i32 moduleId, u32 code) { g_game->errors.emplace_back(moduleId, code); }

// A surface 10 units ahead of the camera, facing it, or behind it.
AdView Facing() { return AdView{{0, 0, 10}, {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 10}, 2.0f, 1.0f, 640, 480, 0}; }
AdView Behind() { return AdView{{0, 0, -10}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {0, 0, -10}, 2.0f, 1.0f, 640, 480, 0}; }

class AdManagerTest : public WithServerKeys<ClientTest> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        g_game = &game;
        game.config["GameData.cfg|SkuId"] = "TEST-SKU";
        game.config["GameData.cfg|KeyFile"] = "adkey.bin";
        game.config[std::string(kTrackConfig) + "|ZoneName"] = "SampleZone";
        game.keyFile.assign(reinterpret_cast<const char*>(keys->packet), ADC_KEY_PACKET_SIZE);
        static const AdEngineHooks engine{ConfigValue, ReadFile, ViewOf, InstallMedia, Log, Error};
        static const AdRaceHooks race{[]() { return kTrackConfig; }, []() { return g_game->raceRunning; }};
        Ads_SetEngineHooks(&engine);
        Ads_SetRaceHooks(&race);
    }
    void TearDown() override {
        Ads_Shutdown();
        Ads_ReleaseMesh(meshes + 0);
        Ads_ReleaseMesh(meshes + 1);
        if (server) server->Stop();
        Ads_SetEngineHooks(nullptr);
        Ads_SetRaceHooks(nullptr);
        g_game = nullptr;
        ClientTest::TearDown();
    }

    // The test server with one element named name, and the client on it.
    void StartServer(const std::string& media = kMedia, const char* name = "ADOBJECT-BANNER01") {
        AdServerZone zone;
        AdServerCrex crex{101, 501, media, "/media/banner.png"};
        zone.crexes.push_back(crex);
        zone.elements.push_back({11, name, {101}});
        server = std::make_unique<AdServer>(zone, keys->privateKey);
        ASSERT_TRUE(server->Start());
        PortSwapConnection::serverPort = server->Port();
        Adc_SetConnectionFactory(PortSwapConnection::Make);
    }

    // One frame: the update, then every mesh drawn. (The client's clock moves
    // by its fixed step: loopback answers come in well within its time-outs.)
    void Frame() {
        Ads_Update(0.016f);
        for (char& mesh : meshes) Ads_ReportDraw(&mesh, nullptr, nullptr, nullptr);
    }
    bool FramesUntil(const std::function<bool()>& done) { return PumpUntil(done, [this] { Frame(); }); }
    // Frames until the slot has its media in hand; false as soon as the zone
    // is in trouble instead (it would be asked for again only 300 frames on).
    bool FramesUntilTheMediaIsInHand() {
        const auto zoneTrouble = [this] {
            return std::any_of(game.log.begin(), game.log.end(),
                               [](const std::string& line) { return line.rfind("Zone has problems.", 0) == 0; });
        };
        const char inHand[] = "Request for Ad Media successfully retrieved data.";
        return FramesUntil([&] { return Logged(inHand) || zoneTrouble(); }) && Logged(inHand);
    }
    bool Logged(const std::string& line) const {
        return std::find(game.log.begin(), game.log.end(), line) != game.log.end();
    }

    std::unique_ptr<AdServer> server;
    FakeGame game;
    char meshes[2] = {};  // two surfaces of the same ad
};

TEST_F(AdManagerTest, BindingTakesTheUpperCasedFileNameFromTheMarkOn) {
    ASSERT_EQ(Ads_Startup(), 1u);
    const struct {
        const char* name;
        u32 bound;
    } cases[] = {
        {"road/adobject-Banner01.lwo", 1},
        {"Tracks\\Test\\Sign_ADOBJECT-X", 1},
        {"Tracks\\ADOBJECT-Road\\Track", 0},  // only the file name counts
        {"Tracks\\Test\\Track", 0},
        {"ADOBJECT-0123456789012345678901234567890123456789012345678901234", 0},  // 64 characters
    };
    for (const auto& c : cases) EXPECT_EQ(Ads_BindSurface(meshes, c.name), c.bound) << c.name;
    EXPECT_TRUE(Logged("* Error: ad name ADOBJECT-0123456789012345678901234567890123456789012345678901234 is too long *"));
}

TEST_F(AdManagerTest, TheThirtyThirdAdNameAndTheThreeHundredFirstSurfaceAreRefused) {
    ASSERT_EQ(Ads_Startup(), 1u);
    std::vector<char> surfaces(302);
    for (u32 i = 0; i < 32; ++i) {
        EXPECT_EQ(Ads_BindSurface(&surfaces[i], ("ADOBJECT-" + std::to_string(i)).c_str()), 1u) << i;
    }
    EXPECT_EQ(Ads_BindSurface(&surfaces[32], "ADOBJECT-32"), 0u);
    EXPECT_TRUE(Logged("* Error: Blew the ad media budget. Increase it or lose some ad object types *"));
    for (u32 i = 32; i < 300; ++i) EXPECT_EQ(Ads_BindSurface(&surfaces[i], "ADOBJECT-0"), 1u) << i;
    EXPECT_EQ(Ads_BindSurface(&surfaces[300], "ADOBJECT-0"), 0u);
    EXPECT_TRUE(Logged("* Error: Blew the ad instance budget. Increase it or lose some ad objects *"));
    // A destroyed mesh gives its instance back.
    Ads_ReleaseMesh(&surfaces[5]);
    EXPECT_EQ(Ads_BindSurface(&surfaces[301], "ADOBJECT-0"), 1u);
    for (char& surface : surfaces) Ads_ReleaseMesh(&surface);
}

TEST_F(AdManagerTest, StartupNeedsAKeyFileOfAKeyPacketsSize) {
    const struct {
        const char* keyFileKey;  // null: no KeyFile
        size_t size;
        const char* line;
    } cases[] = {
        {nullptr, ADC_KEY_PACKET_SIZE, "** ERROR. No KeyFile defined in GameData.cfg **"},
        {"Streams\\missing.bin", ADC_KEY_PACKET_SIZE, "problem loading keyfile Streams\\missing.bin"},
        {"adkey.bin", ADC_KEY_PACKET_SIZE - 1, "problem loading keyfile adkey.bin"},
        {"adkey.bin", ADC_KEY_PACKET_SIZE + 1, "problem loading keyfile adkey.bin"},
    };
    for (const auto& c : cases) {
        if (c.keyFileKey) {
            game.config["GameData.cfg|KeyFile"] = c.keyFileKey;
        } else {
            game.config.erase("GameData.cfg|KeyFile");
        }
        game.keyFile.resize(c.size);
        EXPECT_EQ(Ads_Startup(), 0u) << c.line;
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
}

TEST_F(AdManagerTest, MediaOfTheBufferSizeOrMoreIsRefused) {
    auto slot = std::make_unique<AdMediaSlot>();
    const struct {
        u32 size;
        u32 taken;
    } cases[] = {{ADS_MEDIA_CAPACITY - 1, 1}, {ADS_MEDIA_CAPACITY, 0}, {ADS_MEDIA_CAPACITY + 1, 0}};
    const std::string bytes(ADS_MEDIA_CAPACITY + 1, 'x');
    for (const auto& c : cases) {
        slot->mediaReady = 0;
        EXPECT_EQ(slot->TakeMedia(reinterpret_cast<const u8*>(bytes.data()), c.size), c.taken) << c.size;
        EXPECT_EQ(slot->mediaReady, c.taken) << c.size;
    }
    EXPECT_TRUE(Logged("ERROR. Ad media failed install. Its too big. \n"));
}

TEST_F(AdManagerTest, TwoSurfacesOfOneAdShareOneDownloadSwappedWhenNoOneLooks) {
    StartServer();
    ASSERT_EQ(Ads_Startup(), 1u);
    ASSERT_EQ(Ads_BindSurface(meshes + 0, "Tracks\\Test\\ADOBJECT-Banner01"), 1u);
    // The second surface is an instance of the first mesh.
    ASSERT_EQ(Ads_CopyBinding(meshes + 0, meshes + 1), 1u);
    game.views[meshes + 0] = game.views[meshes + 1] = Facing();

    // While either surface is in view the media waits.
    ASSERT_TRUE(FramesUntilTheMediaIsInHand()) << ::testing::PrintToString(game.log);
    for (int frame = 0; frame < 10; ++frame) Frame();
    EXPECT_TRUE(game.installs.empty());
    const std::vector<std::string> paths = server->Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/media/banner.png"), 1);

    // After three frames in which neither surface was seen, the next frame
    // swaps the media in.
    game.views[meshes + 0] = game.views[meshes + 1] = Behind();
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_TRUE(game.installs.empty());
    Frame();
    ASSERT_EQ(game.installs.size(), 2u) << ::testing::PrintToString(game.log);
    EXPECT_EQ(game.installs[0], std::make_pair(static_cast<void*>(meshes + 0), kMedia));
    EXPECT_EQ(game.installs[1], std::make_pair(static_cast<void*>(meshes + 1), kMedia));
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_EQ(game.installs.size(), 2u);  // once
}

// A draw is seen when the surface is nearer than 90 of its radii, inside
// the camera's cone (cosine above 0.74) and turned toward the camera; a seen
// slot may not swap its media this frame. The camera looks along +z.
TEST_F(AdManagerTest, ADrawIsSeenNearInTheConeAndFacingTheCamera) {
    auto slot = std::make_unique<AdMediaSlot>();
    AdInstance instance;
    instance.mesh = meshes;
    instance.slot = slot.get();
    const auto at = [](f32 x, f32 z, f32 atX, f32 atZ) {
        AdView view = Facing();
        view.objectPosition[0] = view.centre[0] = x;
        view.objectPosition[2] = view.centre[2] = z;
        view.objectAt[0] = atX;
        view.objectAt[2] = atZ;
        return view;
    };
    const struct {
        const char* draw;
        AdView view;
        u32 seen;
    } cases[] = {
        {"ahead, facing", Facing(), 1},
        {"ahead, turned aside but toward it", at(0, 10, 0.8f, -0.6f), 1},
        {"ahead, edge on", at(0, 10, 1, 0), 0},
        {"ahead, turned away", at(0, 10, 0, 1), 0},
        {"behind", Behind(), 0},
        {"aside, in the cone", at(6, 10, 0, -1), 1},  // cosine 0.86
        {"aside, out of the cone", at(10, 10, 0, -1), 0},  // cosine 0.71
        {"89 radii ahead", at(0, 178, 0, -1), 1},
        {"90 radii ahead", at(0, 180, 0, -1), 0},
    };
    for (const auto& c : cases) {
        slot->seenThisFrame = 0;
        slot->swapAllowed = 1;
        game.views[meshes] = c.view;
        instance.ViewTest(nullptr, nullptr);
        EXPECT_EQ(slot->seenThisFrame, c.seen) << c.draw;
        EXPECT_EQ(slot->swapAllowed, 1 - c.seen) << c.draw;
    }
}

// Binding a surface while in the zone leaves it: the zone is asked for again
// on the next frame and the slots run their requests again from the start.
TEST_F(AdManagerTest, BindingASurfaceInTheZoneLeavesTheZone) {
    StartServer();
    ASSERT_EQ(Ads_Startup(), 1u);
    ASSERT_EQ(Ads_BindSurface(meshes + 0, "ADOBJECT-BANNER01"), 1u);
    game.views[meshes + 0] = game.views[meshes + 1] = Facing();
    const auto count = [&](const std::string& line) {
        return std::count(game.log.begin(), game.log.end(), line);
    };
    const std::string retrieved = "Request for Ad Media successfully retrieved data.";
    ASSERT_TRUE(FramesUntil([&] { return count(retrieved) == 1; }));
    ASSERT_EQ(count("Requested Zone info. OK"), 1);
    ASSERT_EQ(count("Ready"), 1);  // the slot made

    // The same ad: the binding itself takes the slot as it is.
    ASSERT_EQ(Ads_BindSurface(meshes + 1, "Tracks\\Test\\ADOBJECT-Banner01"), 1u);
    ASSERT_EQ(count("Ready"), 2) << "the slot was not reset";
    Frame();
    ASSERT_EQ(count("Requested Zone info. OK"), 2) << "the zone was not asked for again";
    EXPECT_TRUE(FramesUntil([&] { return count(retrieved) == 2; })) << "the slot's requests did not start again";
}

TEST_F(AdManagerTest, ImpressionsAreReportedDuringTheRaceOnly) {
    StartServer();
    ASSERT_EQ(Ads_Startup(), 1u);
    ASSERT_EQ(Ads_BindSurface(meshes + 0, "ADOBJECT-BANNER01"), 1u);
    game.views[meshes + 0] = Facing();
    game.views[meshes + 1] = Behind();
    ASSERT_TRUE(FramesUntilTheMediaIsInHand()) << ::testing::PrintToString(game.log);
    // A second in full view before the race, as long as the race's own
    // second below: reported, it would make a record.
    for (int frame = 0; frame < 10; ++frame) {
        AdvanceSeconds(0.1);
        Frame();
    }
    ASSERT_EQ(ADC_Flush(), ADC_RESULT_SUCCESS);
    ASSERT_TRUE(FramesUntil([] { return Jobs_Count() == 0; }));
    EXPECT_TRUE(server->Impressions().empty());

    game.raceRunning = 1;
    for (int frame = 0; frame < 10; ++frame) {
        AdvanceSeconds(0.1);
        Frame();
    }
    ASSERT_EQ(ADC_Flush(), ADC_RESULT_SUCCESS);
    ASSERT_TRUE(FramesUntil([&] { return !server->Impressions().empty() && Jobs_Count() == 0; }));
    const std::vector<AdServerImpression> impressions = server->Impressions();
    ASSERT_FALSE(impressions.empty());
    for (const AdServerImpression& impression : impressions) {
        EXPECT_EQ(impression.marker, 'i');
        EXPECT_EQ(impression.crexId, 501u);
        EXPECT_EQ(impression.elementReference, 11u);
        EXPECT_EQ(impression.angle, "1.");  // straight on
        // 2 units across at 10 give 160 of 800, sent per 1024 of the width.
        EXPECT_EQ(impression.size, 160u * 1024 / 640);
    }
}

TEST_F(AdManagerTest, WithoutAServerTheGameGoesOnWithItsOwnTextures) {
    StartServer();
    server->Stop();  // connections are refused
    ASSERT_EQ(Ads_Startup(), 1u);
    ASSERT_EQ(Ads_BindSurface(meshes + 0, "ADOBJECT-BANNER01"), 1u);
    game.views[meshes + 0] = Behind();
    game.raceRunning = 1;
    ASSERT_TRUE(FramesUntil([&] { return Logged("Zone has problems. ADC_STATUS_OBJECT_NOT_FOUND."); }));
    EXPECT_TRUE(Logged("Requested Zone info. OK"));
    // The zone is asked for again 300 updates later.
    for (int frame = 0; frame < 299; ++frame) Frame();
    EXPECT_FALSE(Logged("Resending Zone info"));
    Frame();
    EXPECT_TRUE(Logged("Resending Zone info"));
    EXPECT_TRUE(game.installs.empty());
}

TEST_F(AdManagerTest, ALevelWithoutAZoneNameIsNotLookedUpAgain) {
    game.config.erase(std::string(kTrackConfig) + "|ZoneName");
    ASSERT_EQ(Ads_Startup(), 1u);
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(std::count(game.log.begin(), game.log.end(), "** ERROR. No Ad Zone Name found in Tracks\\Test\\Test.cfg"),
              1);
}

TEST_F(AdManagerTest, TheNullCheckReportsANullValueOnly) {
    const int value = 7;
    EXPECT_EQ(Ads_CheckNonNull(&value), &value);
    EXPECT_TRUE(game.errors.empty());
    EXPECT_EQ(Ads_CheckNonNull(nullptr), nullptr);
    EXPECT_EQ(game.errors, (std::vector<std::pair<i32, u32>>{{389, 0x80000016u}}));
}

// Ends the program with the manager's log on the standard error.
void ExitLogging() {
    static const AdEngineHooks hooks{
        nullptr, nullptr, nullptr, nullptr, [](const char* text) { std::fprintf(stderr, "%s\n", text); }, nullptr};
    Ads_SetEngineHooks(&hooks);
    std::exit(0);
}

TEST(AdManagerDeathTest, TheManagerSaysByeAsTheProgramEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitLogging(), ::testing::ExitedWithCode(0), "Bye!");
}

}  // namespace
