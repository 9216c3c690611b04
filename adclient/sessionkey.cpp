#include "adclient/sessionkey.h"

#include <cstring>

#include "adclient/alloc.h"

// PLACEHOLDER: issue 67 fills the key generation and its encryption.
void SessionKey_SetPublicKey(const u8 (&)[ADC_KEY_PACKET_SIZE]) {}

// PLACEHOLDER: issue 67; the session runs without a key.
void SessionKey_Generate(SessionKey* key) { SessionKey_Clear(key); }

void SessionKey_Clear(SessionKey* key) {
    Adc_Free(key->encrypted);
    std::memset(key, 0, sizeof *key);
}
