// The media-download job from arbitrary bytes: the first byte picks piecewise
// delivery, whether the crex expects exactly the bytes that come (so that the
// download completes) and whether the job is cancelled half-way; the next
// two give the size the zone announced and the size of the pieces. The job
// ends with the crex holding the whole media, or failed with nothing handed
// out; media in hand is taken and its buffer released.
#include <cstdint>
#include <cstring>

#include "adclient/adclient.h"
#include "adclient/job.h"
#include "adclient/md5.h"
#include "adclient/mediaobject.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "adclient/state.h"
#include "fuzz_connection.h"

namespace {

bool Start() {
    Adc_SetConnectionFactory(SilentConnection::Make);
    static const u8 packet[ADC_KEY_PACKET_SIZE] = {};
    const ADC_InitParams params{"FUZZ-SKU", packet, ADC_START_NO_AUTO_FLUSH, 0, 0};
    if (ADC_Initialise(&params) != ADC_RESULT_SUCCESS) return false;
    Jobs_DestroyAll();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started || size < 3) return 0;
    const u8 flags = data[0];
    const u32 announced = static_cast<u32>(data[1]) << 8 | data[2];
    const u8* media = data + 3;
    const u32 length = static_cast<u32>(size - 3);
    Objects_DestroyAll();
    auto* crex = static_cast<CCrex*>(Objects_FindOrCreate(ADC_TYPE_CREX, "101"));
    if (!crex) return 0;
    crex->mediaSize = flags & 8 ? announced << 8 : announced;
    if (flags & 2) Md5_Digest(media, length, crex->expectedMd5);
    if (flags & 1) client.startFlags |= ADC_START_PIECEWISE_MEDIA;
    else client.startFlags &= ~ADC_START_PIECEWISE_MEDIA;
    CJob* job = Job_DownloadBinaryData(crex, 0);
    if (!job) return 0;
    const u32 piece = 1 + announced % 997;
    for (u32 at = 0; at < length && !job->Failed(); at += piece) {
        if ((flags & 4) && at >= length / 2) {
            Jobs_Cancel(job->id);
            break;
        }
        const u32 n = length - at < piece ? length - at : piece;
        job->OnData(media + at, n, false);
    }
    job->OnData(nullptr, 0, true);
    if (job->Failed()) job->OnFailed();
    delete job;
    ADC_NetUpdate();
    const u8* bytes = nullptr;
    u32 got = 0;
    if (ADC_GetMediaData(crex->id, &bytes, &got) == ADC_RESULT_SUCCESS && bytes && got) {
        volatile u8 sum = 0;
        for (u32 i = 0; i < got; ++i) sum = static_cast<u8>(sum + bytes[i]);
    }
    Jobs_DestroyAll();
    return 0;
}
