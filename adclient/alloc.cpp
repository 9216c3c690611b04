/*
 * Passes the client's allocations to replaceable hooks, adding zero-size, overflow and null
 * handling around them.
 */
#include "adclient/alloc.h"

#include <cstdlib>
#include <cstring>

namespace {

const AdcAllocHooks kRuntimeHooks{std::malloc, std::realloc, std::free};
AdcAllocHooks hooks = kRuntimeHooks;

}  // namespace

void Adc_SetAllocHooks(const AdcAllocHooks* replacement) { hooks = replacement ? *replacement : kRuntimeHooks; }

// Zero bytes become one, so a null result means failure and not an empty request.
void* Adc_Alloc(std::size_t size) { return hooks.allocate(size ? size : 1); }

void* Adc_Calloc(std::size_t count, std::size_t size) {
    // Tests by division because the product itself could wrap round; a zero size skips the
    // division.
    if (size && count > static_cast<std::size_t>(-1) / size) return nullptr;
    void* block = Adc_Alloc(count * size);
    if (block) std::memset(block, 0, count * size);
    return block;
}

void* Adc_Realloc(void* block, std::size_t size) { return hooks.resize(block, size ? size : 1); }

void Adc_Free(void* block) {
    if (block) hooks.release(block);
}

char* Adc_StrDup(const char* text) {
    if (!text) return nullptr;
    std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(Adc_Alloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}
