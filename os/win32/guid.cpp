#include "os/win32/guid.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "base/types.h"

namespace {

// The first line of the machine id file; false when there is none.
bool ReadMachineId(char (&text)[128]) {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (FILE* file = std::fopen(path, "r")) {
            const bool read = std::fgets(text, sizeof text, file) && text[0] != '\n';
            std::fclose(file);
            if (read) return true;
        }
    }
    return false;
}

// Six node bytes: an FNV-1a digest of the machine id, with the multicast
// bit set as for a node that is not an adapter address.
bool MachineNode(BYTE (&node)[6]) {
    char text[128];
    const bool known = ReadMachineId(text);
    u64 hash = 14695981039346656037ull;
    if (known)
        for (const char* p = text; *p && *p != '\n'; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    for (int i = 0; i < 6; ++i) node[i] = static_cast<BYTE>(hash >> (8 * i));
    node[0] |= 0x01;
    return known;
}

}  // namespace

HRESULT CoCreateGuid(GUID* guid) {
    if (!guid) return E_INVALIDARG;
    std::random_device source;
    BYTE bytes[16];
    for (BYTE& b : bytes) b = static_cast<BYTE>(source());
    bytes[6] = static_cast<BYTE>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80);
    guid->Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    guid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    guid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid->Data4, bytes + 8, 8);
    return S_OK;
}

RPC_STATUS UuidCreateSequential(UUID* uuid) {
    if (!uuid) return RPC_S_UUID_NO_ADDRESS;
    static std::atomic<u32> sequence{0};
    // 100 ns intervals since 1582-10-15, as version 1 UUIDs count.
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const u64 ticks = (static_cast<u64>(now.tv_sec) * 10000000ull + static_cast<u64>(now.tv_nsec) / 100) +
                      0x01B21DD213814000ull + sequence++;
    uuid->Data1 = static_cast<DWORD>(ticks);
    uuid->Data2 = static_cast<WORD>(ticks >> 32);
    uuid->Data3 = static_cast<WORD>(((ticks >> 48) & 0x0FFF) | 0x1000);
    const u32 clockSequence = sequence.load();
    uuid->Data4[0] = static_cast<BYTE>(((clockSequence >> 8) & 0x3F) | 0x80);
    uuid->Data4[1] = static_cast<BYTE>(clockSequence);
    BYTE node[6];
    const bool known = MachineNode(node);
    std::memcpy(uuid->Data4 + 2, node, 6);
    return known ? RPC_S_OK : RPC_S_UUID_LOCAL_ONLY;
}
