// Ads in a real race: the test ad server runs on this machine's loopback
// address, port 80, where the game looks for it, and serves one picture for
// Meadow's billboards (the ad zone "MeadowZone" of the track). The game is
// played from the single Meadow race's script; the billboards stand on the
// far side of the circuit, so the served picture is swapped into their faces
// while nobody sees them, and the player finds it there on the second lap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "game/frontend/gamerun_fixture.h"
#include "tools/adserver/adkey.h"
#include "tools/adserver/adserver.h"
#include "tools/texmake/texture.h"

namespace {

namespace fs = std::filesystem;

constexpr char kAdName[] = "ADOBJECT-BILLBOARD01";
constexpr char kMediaPath[] = "/media/billboard.png";
// The frame of the golden picture, and how long the game runs.
constexpr int kFrame = 2270;
constexpr int kFrames = kFrame + 20;

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class AdRaceTest : public gamerun::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        goldenFolder_ = "golden/game/sessions";
        fixedDt_ = "0.04";
        captureEvery_ = 10;
        UseOwnGameFolder();
        // What the run writes into "Data" (the key) and "Streams" (the media)
        // stays in the test's folder: both become folders of links.
        for (const char* folder : {"Data", "Streams"}) {
            const fs::path own = fs::path(gameFolder_) / folder;
            fs::remove(own);
            fs::create_directory(own);
            for (const auto& entry : fs::directory_iterator(fs::path(gamerun::kGameFolder) / folder))
                fs::create_symlink(entry.path(), own / entry.path().filename());
        }
        AdKeyPair keys;
        ASSERT_TRUE(AdKey_Generate(&keys));
        std::ofstream(fs::path(gameFolder_) / "Data" / "adkey.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(keys.packet), sizeof keys.packet);
        // The ad: a yellow roundel between two yellow bands on blue, the
        // size of the billboards' faces.
        TexDescription ad;
        ad.width = 128;
        ad.height = 64;
        ad.pattern = "paint";
        const u8 blue[4] = {30, 60, 200, 255}, yellow[4] = {250, 220, 40, 255};
        std::copy(blue, blue + 4, ad.colour);
        std::copy(yellow, yellow + 4, ad.logo);
        const fs::path picture = root_ / "ad.png";
        ASSERT_TRUE(Tex_Write(picture.string(), Tex_Draw(ad), ad.width, ad.height));
        media = ReadBytes(picture);
        AdServerZone zone;
        zone.name = "MeadowZone";
        zone.crexes.push_back(AdServerCrex{101, 501, media, kMediaPath});
        zone.elements.push_back({11, kAdName, {101}});
        server = std::make_unique<AdServer>(zone, keys.privateKey, 0.0);
        ASSERT_TRUE(server->Start(80)) << "port 80 of 127.0.0.1 is taken or needs more rights";
    }
    void TearDown() override {
        if (server) server->Stop();
        GameRunTest::TearDown();
    }

    std::unique_ptr<AdServer> server;
    std::string media;
};

TEST_F(AdRaceTest, MeadowsBillboardsShowTheServedAd) {
    std::ifstream in("game/sessions/single-meadow.keys");
    std::stringstream keys;
    keys << in.rdbuf();
    ASSERT_FALSE(keys.str().empty());
    ASSERT_EQ(Run(keys.str(), {"-Width", "320", "-Height", "240"}, kFrames), 0) << Output();
    // The game entered Meadow's zone and fetched the billboards' ad (once
    // for all three boards, unless a slow machine made a request time out and
    // the client ask again), and kept it in its media folder.
    const std::vector<std::string> paths = server->Paths();
    EXPECT_GE(std::count(paths.begin(), paths.end(), "/adsrv/enterZone"), 1) << testing::PrintToString(paths);
    EXPECT_GE(std::count(paths.begin(), paths.end(), kMediaPath), 1) << testing::PrintToString(paths);
    EXPECT_EQ(ReadBytes(fs::path(gameFolder_) / "Streams" / "MRoot" / (std::string(kAdName) + ".png")), media);
    // What makes the picture right: player 1's yellow kart first on the
    // second lap (the first took 49.88 s), 23.0 s into it on Meadow's top
    // straight, its damage bar a little over half from the hits it took, and
    // beyond the wall on the right three billboards on their posts, turned
    // towards the kart, the nearest large, whose faces are the served ad (a
    // yellow roundel between two yellow bands on blue) where the race's own
    // "MEADOW" face would be.
    EXPECT_TRUE(MatchesGolden(kFrame, "meadow-ads"));
}

}  // namespace
