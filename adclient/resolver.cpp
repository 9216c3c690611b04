/*
 * Resolves host names on worker threads. Resolver_Start gives a thread its context, Resolver_Poll
 * reads the result under the context's lock, and Resolver_Finish joins the thread and frees the
 * context, so each started lookup needs exactly one Finish and no use afterwards. The cache of
 * five names stands apart: a lookup neither reads nor fills it, and it has no lock of its own.
 */
#include "adclient/resolver.h"

#include <cstdlib>
#include <cstring>

#include "adclient/alloc.h"
#include "base/crand.h"
#include "base/format.h"
#include "os/win32/critical_section.h"
#include "os/win32/handle.h"
#include "os/win32/thread.h"
#include "os/winsock/winsock.h"

// Shared by the caller and the worker. The host is written before the thread starts and only read
// after that; status and address change under the lock.
struct ResolverContext {
    char host[ADC_RESOLVER_HOST_CAPACITY];
    i32 status;
    u32 address;
    CRITICAL_SECTION lock;
    HANDLE thread;
};

namespace {

constexpr u32 kCacheEntries = 5;

struct HostCache {
    struct Entry {
        char host[ADC_RESOLVER_HOST_CAPACITY];
        u32 address;
    } entries[kCacheEntries];
    u32 count;
};

HostCache cache{};

DWORD WINAPI Resolve(LPVOID parameter) {
    auto* context = static_cast<ResolverContext*>(parameter);
    // A dotted numeric address is parsed directly and skips the name lookup. If both ways fail,
    // address still holds ADC_ADDRESS_NONE, and the status below is derived from that.
    u32 address = inet_addr(context->host);
    if (address == ADC_ADDRESS_NONE) {
        if (hostent* entry = gethostbyname(context->host); entry && entry->h_addr_list && entry->h_addr_list[0])
            std::memcpy(&address, entry->h_addr_list[0], sizeof address);
    }
    EnterCriticalSection(&context->lock);
    context->address = address;
    context->status = address != ADC_ADDRESS_NONE ? ADC_RESOLVE_DONE : ADC_RESOLVE_FAILED;
    LeaveCriticalSection(&context->lock);
    return 0;
}

}  // namespace

ResolverContext* Resolver_Start(const char* host) {
    if (!host || std::strlen(host) >= ADC_RESOLVER_HOST_CAPACITY) return nullptr;
    auto* context = static_cast<ResolverContext*>(Adc_Calloc(1, sizeof(ResolverContext)));
    if (!context) return nullptr;
    // Everything the worker reads, the lock included, must be ready before CreateThread, because
    // the thread may run at once.
    context->status = ADC_RESOLVE_RUNNING;
    context->address = ADC_ADDRESS_NONE;
    Fmt_Copy(context->host, host);
    InitializeCriticalSection(&context->lock);
    context->thread = CreateThread(nullptr, 0, Resolve, context, 0, nullptr);
    if (!context->thread) {
        DeleteCriticalSection(&context->lock);
        Adc_Free(context);
        return nullptr;
    }
    return context;
}

i32 Resolver_Poll(ResolverContext* context, u32* address) {
    EnterCriticalSection(&context->lock);
    const i32 status = context->status;
    LeaveCriticalSection(&context->lock);
    // Status is read before the address. The worker sets both in one locked step, so after
    // ADC_RESOLVE_DONE was seen this address is final; in the reverse order an old address could
    // be paired with a finished status.
    EnterCriticalSection(&context->lock);
    *address = context->address;
    LeaveCriticalSection(&context->lock);
    return status;
}

void Resolver_Finish(ResolverContext* context) {
    if (!context) return;
    // The thread ends right after writing its status: waiting for it (not
    // only for the status) lets the context go safely.
    WaitForSingleObject(context->thread, INFINITE);
    CloseHandle(context->thread);
    DeleteCriticalSection(&context->lock);
    Adc_Free(context);
}

// The comparison is exact, so a host spelled in another case is a miss.
bool HostCache_Find(const char* host, u32* address) {
    for (u32 i = 0; i < cache.count; ++i) {
        if (std::strcmp(cache.entries[i].host, host) == 0) {
            *address = cache.entries[i].address;
            return true;
        }
    }
    return false;
}

void HostCache_Store(const char* host, u32 address) {
    if (std::strlen(host) >= ADC_RESOLVER_HOST_CAPACITY) return;
    // A slot equal to count means the name is not stored yet. A known name gets its own slot back,
    // so no name is held twice.
    u32 slot = cache.count;
    for (u32 i = 0; i < cache.count; ++i)
        if (std::strcmp(cache.entries[i].host, host) == 0) slot = i;
    if (slot == cache.count) {
        // A new name takes the next free slot and count grows; once five are stored, a random slot
        // is overwritten instead.
        if (cache.count < kCacheEntries) ++cache.count;
        else slot = static_cast<u32>(Crt_Rand()) % kCacheEntries;
    }
    Fmt_Copy(cache.entries[slot].host, host);
    cache.entries[slot].address = address;
}

void HostCache_Clear() { cache = HostCache{}; }
