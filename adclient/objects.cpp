/*
 * Manages the memory and starting state of crexes, inventory elements and zones. Reference lists
 * are private copies, replaced as a whole and freed by the destructors. They hold the server's
 * reference ids rather than pointers, so a crex is looked up at each use and may not be there.
 */
#include "adclient/objects.h"

#include <cstring>

#include "adclient/adclient.h"
#include "os/win32/timer.h"

namespace {

// Replaces a list of u32 references; false when the copy cannot be made.
bool CopyReferences(u32*& list, u16& count, const u32* references, u16 newCount) {
    u32* copy = nullptr;
    // An empty list is stored as null with a count of 0, without allocating.
    if (newCount) {
        copy = static_cast<u32*>(Adc_Calloc(newCount, sizeof(u32)));
        if (!copy) return false;
        std::memcpy(copy, references, newCount * sizeof(u32));
    }
    // Freed only once the copy exists, so a failed allocation leaves the old list and count in
    // place.
    Adc_Free(list);
    list = copy;
    count = newCount;
    return true;
}

}  // namespace

CCrex::CCrex() : MediaObject(ADC_TYPE_CREX) {}

CCrex::~CCrex() {
    if (ownsMedia) Adc_Free(media);
    Adc_Free(mediaPath);
}

void CCrex::ReleaseMedia() {
    // Media the crex does not own is merely forgotten. Clearing the pointer and the flag keeps the
    // destructor from freeing the buffer again.
    if (ownsMedia) Adc_Free(media);
    media = nullptr;
    mediaLength = 0;
    ownsMedia = false;
    handedOut = false;
}

CInventoryElement::CInventoryElement() : MediaObject(ADC_TYPE_INVENTORY_ELEMENT) {
    reportingTick = GetTickCount();
}

CInventoryElement::~CInventoryElement() {
    Adc_Free(block);
    Adc_Free(crexReferences);
}

bool CInventoryElement::SetCrexReferences(const u32* references, u16 count) {
    if (!CopyReferences(crexReferences, crexCount, references, count)) return false;
    // The old indexes could lie beyond the end of a shorter list.
    currentIndex = 0;
    nextIndex = 0;
    return true;
}

CCrex* CInventoryElement::CrexAt(u16 index) const {
    if (index >= crexCount) return nullptr;
    return static_cast<CCrex*>(Objects_FindByReference(crexReferences[index], ADC_TYPE_CREX));
}

CZone::CZone() : MediaObject(ADC_TYPE_ZONE) {
    // Both are set because the next commit copies pendingStatus over status and would otherwise
    // reset it to 0.
    status = ADC_STATUS_OBJECT_PENDING;
    pendingStatus = ADC_STATUS_OBJECT_PENDING;
}

CZone::~CZone() { Adc_Free(elementReferences); }

bool CZone::SetElementReferences(const u32* references, u16 count) {
    return CopyReferences(elementReferences, elementCount, references, count);
}
