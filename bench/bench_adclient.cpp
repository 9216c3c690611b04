// The ad client's per-frame pump when there is nothing to send: it runs every
// frame of the game, so it must cost next to nothing, also with the
// impression bookkeeping of a zone full of ad places. And a race against a
// hostile server on loopback whose zone holds ten thousand places: the
// slowest ten frames in a row must stay well under 0.3 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "adclient/adclient.h"
#include "adclient/connection.h"
#include "adclient/job.h"
#include "adclient/objects.h"
#include "adclient/state.h"
#include "adclient/winsockconnection.h"
#include "os/win32/clock.h"
#include "tools/adserver/adkey.h"
#include "tools/adserver/adserver.h"

namespace {

// A connection that is always connected and never carries data.
class QuietConnection : public CNetConnection {
public:
    void Destroy() override { delete this; }
    void Connect(const char*, u16) override { flags = ADC_CONN_CONNECTED; }
    void Disconnect() override { flags = 0; }
    u32 GetAddress() override { return 0; }
    const char* FormatAddress() override { return "0.0.0.0"; }
    void Send(const u8*, u32) override {}
    u32 Receive(u8*, u32) override { return 0; }
    void Pump() override {}
};

void BM_NetUpdateIdle(benchmark::State& state) {
    Adc_SetConnectionFactory([]() -> CNetConnection* { return new QuietConnection; });
    static const u8 key[ADC_KEY_PACKET_SIZE] = {};
    ADC_InitParams params{"BENCH", key, ADC_START_NO_AUTO_FLUSH, 0, 0};
    if (ADC_Initialise(&params) != ADC_RESULT_SUCCESS) {
        state.SkipWithError("the client did not start");
        return;
    }
    client.zone = static_cast<CZone*>(Objects_FindOrCreate(ADC_TYPE_ZONE, "zone"));
    for (int i = 0; i < state.range(0); ++i) {
        MediaObject* element = Objects_FindOrCreate(ADC_TYPE_INVENTORY_ELEMENT, ("element" + std::to_string(i)).c_str());
        element->pendingStatus = ADC_STATUS_OBJECT_READY;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ADC_NetUpdate());
    ADC_Shutdown();
    Adc_SetConnectionFactory(nullptr);
}
BENCHMARK(BM_NetUpdateIdle)->Arg(0)->Arg(32);

// The Winsock connection with port 80 swapped for the test server's.
class PortSwapConnection : public CWinsockConnection {
public:
    static inline u16 serverPort = 0;
    void Connect(const char* host, u16 port) override {
        CWinsockConnection::Connect(host, port == 80 ? serverPort : port);
    }
};

// 100 s of a race at 25 frames a second on the virtual clock, from entering
// the zone: three places reported in view every frame, the rest never. The
// counters are the slowest ten frames in a row and the slowest frame, in
// seconds of wall time.
void BM_FloodedZoneFrames(benchmark::State& state) {
    AdKeyPair keys;
    if (!AdKey_Generate(&keys)) {
        state.SkipWithError("no key pair");
        return;
    }
    AdServerZone zone;
    zone.crexes.push_back(AdServerCrex{101, 501, "media", "/media/flood.png"});
    for (u32 i = 0; i < 10000; ++i) zone.elements.push_back({1000 + i, "P" + std::to_string(i), {101}});
    AdServer server(zone, keys.privateKey, 0.0);
    if (!server.Start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    PortSwapConnection::serverPort = server.Port();
    Adc_SetConnectionFactory([]() -> CNetConnection* { return new PortSwapConnection; });
    double worstWindow = 0, worstFrame = 0;
    for (auto _ : state) {
        Os_ClockSetFixedStep(0.04);
        ADC_InitParams params{"BENCH", keys.packet, 0, 0, 0};
        if (ADC_Initialise(&params) != ADC_RESULT_SUCCESS) {
            state.SkipWithError("the client did not start");
            break;
        }
        u32 zoneId = 0, shown[3] = {}, crex = 0;
        ADC_EnterZone("SampleZone", &zoneId);
        const ADC_ImpressionRecord seen{1, 640, 480, 200, 0.9f};
        double window[10] = {};
        // The clock stands still (and each frame waits a millisecond) until
        // the zone is in: the server's answers take wall time.
        for (int frame = 0, inZone = 0; inZone < 2500 && frame < 100000; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            if (!crex && Jobs_Count() == 0) {
                for (int i = 0; i < 3; ++i) ADC_RequestInventoryElement(("P" + std::to_string(i)).c_str(), &shown[i]);
                ADC_NetUpdate();
                ADC_GetCrex(shown[0], &crex);
            }
            if (crex)
                for (u32 element : shown) ADC_UpdateImpression(element, crex, &seen);
            ADC_NetUpdate();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            window[frame % 10] = seconds;
            worstFrame = std::max(worstFrame, seconds);
            double sum = 0;
            for (double s : window) sum += s;
            worstWindow = std::max(worstWindow, sum);
            if (crex) {
                Os_ClockAdvanceFrame();
                ++inZone;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (!crex) state.SkipWithError("the zone never arrived");
        ADC_Shutdown();
    }
    state.counters["worst_10_frames_s"] = worstWindow;
    state.counters["worst_frame_s"] = worstFrame;
    server.Stop();
    Adc_SetConnectionFactory(nullptr);
    Os_ClockReadEnvironment();
}
BENCHMARK(BM_FloodedZoneFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
