// A zone of ten thousand ad places, served on loopback and raced through on
// the virtual clock: the places the game never shows cost no flushes, the
// shown ones are reported once a reporting period, and nothing piles up.
#include <algorithm>
#include <memory>

#include "adclient/objects.h"
#include "adclient/state.h"
#include "client_fixture.h"
#include "server_keys.h"
#include "tools/adserver/adserver.h"

namespace {

constexpr int kElements = 10000;
constexpr int kShown = 3;

// Short names, so that the reply of ten thousand places stays under the
// client's cap on a reply (256 KiB).
std::string ElementName(int i) { return "P" + std::to_string(i); }

class FloodTest : public WithServerKeys<ClientTest> {
protected:
    void TearDown() override {
        ADC_Shutdown();
        if (server) server->Stop();
        ClientTest::TearDown();
    }

    std::unique_ptr<AdServer> server;
};

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

TEST_F(FloodTest, TenThousandPlacesFlushOnceAReportingPeriod) {
    AdServerZone zone;
    AdServerCrex crex;
    crex.referenceId = 101;
    crex.crexId = 501;
    crex.media = "media";
    crex.path = "/media/flood.png";
    crex.rotationMs = 60000;
    zone.crexes.push_back(crex);
    for (int i = 0; i < kElements; ++i) zone.elements.push_back({static_cast<u32>(1000 + i), ElementName(i), {101}});
    AdLog_Open("client", ADC_LOG_APPEND);
    server = std::make_unique<AdServer>(zone, keys->privateKey, 0.0);
    ASSERT_TRUE(server->Start());
    PortSwapConnection::serverPort = server->Port();
    Adc_SetConnectionFactory(PortSwapConnection::Make);
    ADC_InitParams params{"TEST-SKU", keys->packet, 0, 0, 0};
    ASSERT_EQ(ADC_Initialise(&params), ADC_RESULT_SUCCESS);

    u32 zoneId = 0;
    ASSERT_EQ(ADC_EnterZone("SampleZone", &zoneId), ADC_RESULT_SUCCESS);
    ASSERT_TRUE(PumpUntil([] { return Jobs_Count() == 0; }, [] { ADC_NetUpdate(); }));
    ADC_NetUpdate();
    u32 status = 0;
    ASSERT_EQ(ADC_GetStatus(zoneId, &status), ADC_RESULT_SUCCESS);
    ASSERT_EQ(status, ADC_STATUS_OBJECT_READY);

    u32 shown[kShown], crexId = 0;
    for (int i = 0; i < kShown; ++i) ASSERT_EQ(ADC_RequestInventoryElement(ElementName(i).c_str(), &shown[i]), 0u);
    ADC_NetUpdate();
    ASSERT_EQ(ADC_GetCrex(shown[0], &crexId), ADC_RESULT_SUCCESS);

    // 150 s of a race at 10 frames a second: three places in view, the rest
    // never. The reporting period is a minute, so two flushes are due.
    const ADC_ImpressionRecord seen{1, 640, 480, 200, 0.9f};
    const std::string before = LogText();
    for (int frame = 0; frame < 1500; ++frame) {
        AdvanceSeconds(0.1);
        // In view for two seconds out of every three.
        if (frame % 30 < 20) {
            for (u32 element : shown) ASSERT_EQ(ADC_UpdateImpression(element, crexId, &seen), ADC_RESULT_SUCCESS);
        }
        ADC_NetUpdate();
        ASSERT_LE(Jobs_Count(), static_cast<u32>(kShown)) << frame;
    }
    ASSERT_TRUE(PumpUntil([] { return Jobs_Count() == 0; }, [] { ADC_NetUpdate(); }));
    const std::string log = LogText().substr(before.size());
    EXPECT_EQ(Count(log, "-----Starting Flush-----"), 2u);

    // Only the shown places keep records.
    int withRecords = 0;
    for (MediaObject* object = Objects_First(); object; object = object->next)
        if (object->type == ADC_TYPE_INVENTORY_ELEMENT) withRecords += static_cast<CInventoryElement*>(object)->block != nullptr;
    EXPECT_EQ(withRecords, kShown);

    // Each flush uploaded the shown places' records, and only theirs.
    const std::vector<std::string> paths = server->Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/impsrv/impressionUpdate"), 2 * kShown);
    const std::vector<AdServerImpression> impressions = server->Impressions();
    ASSERT_FALSE(impressions.empty());
    for (const AdServerImpression& impression : impressions) {
        EXPECT_LT(impression.elementReference, static_cast<u32>(1000 + kShown));
        EXPECT_EQ(impression.crexId, 501u);
    }
}

}  // namespace
