#pragma once
// Host-name lookups, each on a thread of its own, and the small cache of
// names already resolved. Names of 128 characters or more are refused.
#include "base/types.h"

constexpr u32 ADC_RESOLVER_HOST_CAPACITY = 128;
constexpr u32 ADC_ADDRESS_NONE = 0xFFFFFFFFu;

struct ResolverContext;

enum : i32 {
    ADC_RESOLVE_RUNNING = 0,
    ADC_RESOLVE_DONE = 1,
    ADC_RESOLVE_FAILED = -1,
};

// Starts a lookup; null when the name is too long or no thread starts.
ResolverContext* Resolver_Start(const char* host);
// The lookup's status; *address is set when it is done.
i32 Resolver_Poll(ResolverContext* context, u32* address);
// Waits for the lookup's end and frees it.
void Resolver_Finish(ResolverContext* context);

// The cached address of a name (network order), or false.
bool HostCache_Find(const char* host, u32* address);
void HostCache_Store(const char* host, u32 address);
// The game keeps its cache; tests start each case from an empty one.
void HostCache_Clear();
