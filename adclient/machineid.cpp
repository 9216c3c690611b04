/*
 * Derives a fixed 32-digit text from the last six bytes of a newly made GUID, printed as
 * colon-separated hex pairs and hashed with MD5.
 */
#include "adclient/machineid.h"

#include <cstdio>

#include "adclient/htmllog.h"
#include "adclient/md5.h"
#include "os/win32/guid.h"
#include "os/win32/version.h"

void Adc_MakeGamerString(char (&out)[ADC_GAMER_STRING_CAPACITY]) {
    GUID guid{};
    // The top bit of GetVersion is set on the Windows 95 family and clear on NT systems.
    if (GetVersion() & 0x80000000u) {
        AdLog_Log(2, "Operating System::WINDOWS 95,98 or ME");
        CoCreateGuid(&guid);
    } else {
        AdLog_Log(2, "Operating System::WINDOWS XP or 2000");
        UuidCreateSequential(&guid);
    }
    char machine[18];
    std::snprintf(machine, sizeof machine, "%02X:%02X:%02X:%02X:%02X:%02X", guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    u8 digest[ADC_MD5_SIZE];
    // Six digit pairs and five colons make 17 characters; the terminator stays out of the hash.
    Md5_Digest(machine, 17, digest);
    char hex[ADC_MD5_HEX_CAPACITY];
    Md5_Hex(digest, hex);
    static_assert(sizeof hex == sizeof out);
    for (u32 i = 0; i < sizeof out; ++i) out[i] = hex[i];
}
