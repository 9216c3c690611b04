// Asking for inventory elements, creatives and their media, polling
// statuses and reporting impressions.
#include <cstring>

#include "adclient/htmllog.h"
#include "adclient/job.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "adclient/session.h"
#include "adclient/state.h"

namespace {

constexpr u32 kMaxElementNameLength = 64;

// The cast relies on Objects_FindById matching the type as well as the id; callers must expect
// null.
CInventoryElement* FindElement(u32 id) {
    return static_cast<CInventoryElement*>(Objects_FindById(id, ADC_TYPE_INVENTORY_ELEMENT));
}

CCrex* FindCrex(u32 id) { return static_cast<CCrex*>(Objects_FindById(id, ADC_TYPE_CREX)); }

}  // namespace

u32 ADC_RequestInventoryElement(const char* name, u32* elementId) {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    const size_t length = name ? std::strlen(name) : 0;
    if (!elementId || length < 1 || length > kMaxElementNameLength) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    MediaObject* element = Objects_FindOrCreate(ADC_TYPE_INVENTORY_ELEMENT, name);
    // Only an element still at ADC_STATUS_INVALID gets a new status, so asking again for a known
    // name doesn't disturb its state. With a zone the answer is not found; without one it is
    // pending, as a zone may yet supply the element.
    if (element && element->status == ADC_STATUS_INVALID)
        element->pendingStatus = client.zone ? ADC_STATUS_OBJECT_NOT_FOUND : ADC_STATUS_OBJECT_PENDING;
    *elementId = element ? element->id : 0;
    return Adc_Result(*elementId ? ADC_RESULT_SUCCESS : ADC_RESULT_UNCLASSIFIED);
}

// Reports the committed status. Other calls write pendingStatus, so their effect shows here only
// after a later pump.
u32 ADC_GetStatus(u32 id, u32* status) {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    MediaObject* object = Objects_FindById(id, ADC_TYPE_ANY);
    if (!status || !object) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    *status = object->status;
    return Adc_Result(ADC_RESULT_SUCCESS);
}

// Returns the current crex without moving on: while a rotation is due, it still gives the old one
// until ADC_GetNextCrex is called.
u32 ADC_GetCrex(u32 elementId, u32* crexId) {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    CInventoryElement* element = elementId ? FindElement(elementId) : nullptr;
    if (!crexId || !element) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    *crexId = 0;
    CCrex* crex = nullptr;
    if (element->status == ADC_STATUS_OBJECT_READY || element->status == ADC_STATUS_ROTATE_INVENTORY_ELEMENT)
        crex = element->CrexAt(element->currentIndex);
    if (crex) *crexId = crex->id;
    return Adc_Result(crex ? ADC_RESULT_SUCCESS : ADC_RESULT_NO_CREX);
}

u32 ADC_GetNextCrex(u32 elementId, u32* crexId) {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    CInventoryElement* element = elementId ? FindElement(elementId) : nullptr;
    if (!crexId || !element) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    *crexId = 0;
    CCrex* crex = nullptr;
    // The rotation is taken only when it is due. status itself stays at rotate until the pending
    // value is committed, and nextIndex isn't changed here, so a repeated call before the next
    // pump gives the same crex: with currentIndex 0 and nextIndex 1, both calls return the one at
    // index 1.
    if (element->status == ADC_STATUS_ROTATE_INVENTORY_ELEMENT) {
        element->currentIndex = element->nextIndex;
        element->pendingStatus = ADC_STATUS_OBJECT_READY;
        crex = element->CrexAt(element->currentIndex);
    }
    if (crex) *crexId = crex->id;
    return Adc_Result(crex ? ADC_RESULT_SUCCESS : ADC_RESULT_NO_CREX);
}

u32 ADC_RequestMedia(u32 crexId) {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    CCrex* crex = FindCrex(crexId);
    if (!crex) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    // One job per crex: a second request while the first is in the list succeeds without starting
    // another download.
    if (Jobs_Find(crex)) {
        AdLog_Log(3, "Requested binary media twice\n");
        return Adc_Result(ADC_RESULT_SUCCESS);
    }
    u32 dependency = 0;
    // Without an open session the download waits for a job that opens one. That job gets
    // dependency 0, so unlike in ADC_EnterZone it doesn't wait for a locate job.
    if (!client.session || !client.session->opened) {
        CJob* open = client.session ? Job_CreateSession(client.session, 0) : nullptr;
        if (!open) {
            AdLog_Log(4, "Unable to create CJobCreateSession\n");
            return Adc_Result(ADC_RESULT_UNCLASSIFIED);
        }
        dependency = open->id;
    }
    if (!Job_DownloadBinaryData(crex, dependency)) {
        AdLog_Log(4, "Unable to create CJobDownloadBinaryData\n");
        return Adc_Result(ADC_RESULT_UNCLASSIFIED);
    }
    return Adc_Result(ADC_RESULT_SUCCESS);
}

// Succeeds in any status and hands out whatever media and mediaLength hold at that moment, so the
// caller should go by the status and the size. The pointer is borrowed from the crex.
u32 ADC_GetMediaData(u32 crexId, const u8** data, u32* size) {
    // Cleared before any check, so each failure leaves the caller with null and 0 instead of old
    // values.
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    CCrex* crex = FindCrex(crexId);
    if (!crex || !data || !size) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    *data = crex->media;
    *size = crex->mediaLength;
    crex->handedOut = true;
    // A piece taken: pending again, unless the download finished meanwhile
    // (its status must not be lost).
    if (crex->status == ADC_STATUS_NEXT_BINARY_CHUNK && crex->pendingStatus == ADC_STATUS_NEXT_BINARY_CHUNK)
        crex->pendingStatus = ADC_STATUS_OBJECT_PENDING;
    // The caller copies the bytes before the next pump, which releases them.
    if (crex->status == ADC_STATUS_OBJECT_READY) Job_ReleaseBuffer(crex->id);
    return Adc_Result(ADC_RESULT_SUCCESS);
}

u32 ADC_UpdateImpression(u32 elementId, u32 crexId, const ADC_ImpressionRecord* record) {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    CInventoryElement* element = FindElement(elementId);
    CCrex* crex = crexId ? FindCrex(crexId) : nullptr;
    // A crexId of 0 is allowed and reaches Update as a null crex; a nonzero id that finds nothing
    // is refused.
    if (!element || !record || (crexId && !crex)) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    element->Update(crex, *record);
    return Adc_Result(ADC_RESULT_SUCCESS);
}

u32 ADC_CancelRequest(u32 id) {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    MediaObject* object = Objects_FindById(id, ADC_TYPE_ANY);
    if (!object) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    const u32 job = Jobs_Find(object);
    // An object without a job has nothing to cancel, and its status is left alone.
    if (!job) return Adc_Result(ADC_RESULT_UNCLASSIFIED);
    Jobs_Cancel(job);
    // Back to the state in which ADC_RequestInventoryElement, once this is committed, gives an
    // element a fresh status.
    object->pendingStatus = ADC_STATUS_INVALID;
    return Adc_Result(ADC_RESULT_SUCCESS);
}

// Never returns null. The text belongs to the object, so the caller must not free it or keep it
// beyond the object's life.
const char* ADC_GetObjectName(u32 id) {
    if (!client.initialised) return "";
    MediaObject* object = Objects_FindById(id, ADC_TYPE_ANY);
    return object && object->name ? object->name : "";
}
