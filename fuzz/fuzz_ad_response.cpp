// Ad-server response bodies from arbitrary bytes. The first byte picks the
// job whose answer they are (locate service, open session, enter zone) and
// whether the target signs them first with the session key, as the server
// does, so that a body that parses also reaches the client's objects. Each
// job reads within the body and ends succeeded, failed or waiting.
#include <cstdint>
#include <cstring>
#include <string>

#include "adclient/adclient.h"
#include "adclient/body.h"
#include "adclient/job.h"
#include "adclient/md5.h"
#include "adclient/mediaobject.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "adclient/session.h"
#include "adclient/state.h"
#include "fuzz_connection.h"

namespace {

constexpr char kSessionKey[] = "0123456789abcdef0123456789abcdef";

// The client started with a zone entered and a session key known here; the
// jobs that start-up queued are dropped, each input makes its own.
bool Start() {
    Adc_SetConnectionFactory(SilentConnection::Make);
    static const u8 packet[ADC_KEY_PACKET_SIZE] = {};
    const ADC_InitParams params{"FUZZ-SKU", packet, ADC_START_NO_AUTO_FLUSH, 0, 0};
    u32 zone = 0;
    if (ADC_Initialise(&params) != ADC_RESULT_SUCCESS || ADC_EnterZone("SampleZone", &zone) != ADC_RESULT_SUCCESS)
        return false;
    Jobs_DestroyAll();
    SessionKey& key = client.session->key;
    std::memcpy(key.keyText, kSessionKey, sizeof kSessionKey);
    key.text = key.keyText;
    key.length = ADC_SESSION_KEY_LENGTH;
    return true;
}

// The body with the server's signature field after it; a zone's signature is
// a record of tag 5.
std::string Signed(std::string body, bool zone) {
    if (zone) body += '\5';
    u8 digest[ADC_MD5_SIZE];
    const std::string keyed = body + kSessionKey;
    Md5_Digest(keyed.data(), static_cast<u32>(keyed.size()), digest);
    char hex[ADC_MD5_HEX_CAPACITY];
    Md5_Hex(digest, hex);
    const u32 length = static_cast<u32>(std::strlen(hex));
    for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>(length >> shift);
    return body + hex;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started || size < 1) return 0;
    const u8 job = (data[0] & 3) % 3;
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 4) body = Signed(body, job == 2);
    // Every input starts from a client with only its zone: the objects the
    // last one made go (the locate job replaces the channels, the open job
    // the session's ids).
    Objects_DestroyAll();
    client.zone = static_cast<CZone*>(Objects_FindOrCreate(ADC_TYPE_ZONE, "SampleZone"));
    client.session->opened = 0;
    if (!client.zone) return 0;
    CJob* made = job == 0 ? Job_LocateService()
                 : job == 1 ? Job_CreateSession(client.session, 0)
                            : Job_DownloadZone(client.zone, 0);
    if (!made) return 0;
    // In two pieces, as a response may arrive.
    const u32 half = static_cast<u32>(body.size() / 2);
    const u8* bytes = reinterpret_cast<const u8*>(body.data());
    made->OnData(bytes, half, false);
    made->OnData(bytes + half, static_cast<u32>(body.size()) - half, true);
    delete made;
    return 0;
}
