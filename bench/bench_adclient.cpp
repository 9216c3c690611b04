// The ad client's per-frame pump when there is nothing to send: it runs every
// frame of the game, so it must cost next to nothing, also with the
// impression bookkeeping of a zone full of ad places.
#include <benchmark/benchmark.h>

#include <string>

#include "adclient/adclient.h"
#include "adclient/connection.h"
#include "adclient/objects.h"
#include "adclient/state.h"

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

}  // namespace
