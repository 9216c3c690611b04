/*
 * Takes one ad slot through its request sequence: inventory element, creative, media, then showing
 * until the element asks to be rotated. Step makes at most one transition per call, so the
 * shortest way from REQUEST_ELEMENT to SHOWING takes seven calls. TakeMedia copies the bytes into
 * the slot and raises mediaReady, while CountView separately decides when a swap is allowed; the
 * view test of a draw needs both before media is installed.
 */
#include <cstring>

#include "adclient/admanager_records.h"

// Leaves mediaReady and the view counters as they are; callers that drop the media clear the flag
// themselves.
void AdMediaSlot::Reset() {
    state = REQUEST_ELEMENT;
    elementId = 0;
    crexId = 0;
    Ads_Log("Ready");
}

void AdMediaSlot::Cancel() { ADC_CancelRequest(elementId); }

// Parks the slot in FAILED, which Step does not leave; only Reset starts it again. The zero crexId
// marks that no creative is held.
void AdMediaSlot::Fail() {
    state = FAILED;
    Cancel();
    crexId = 0;
}

u32 AdMediaSlot::TakeMedia(const u8* data, u32 size) {
    // A size equal to the capacity is refused too: 262143 bytes pass, 262144 do not. Earlier media
    // stays untouched on refusal.
    if (size >= ADS_MEDIA_CAPACITY) {
        Ads_Log("ERROR. Ad media failed install. Its too big. \n");
        return 0;
    }
    // The client's bytes are valid only until the next ADC_NetUpdate, while the install waits for
    // a later draw, so the slot needs its own copy.
    std::memcpy(media, data, size);
    mediaSize = size;
    mediaReady = 1;
    return 1;
}

// callError is used as a format and must take exactly one string, the result text. The failed flag
// separates a call that failed from an object whose status is bad.
u32 AdMediaSlot::Status(u32 id, const char* callError, u32* failed) {
    u32 status = ADC_STATUS_INVALID;
    const u32 result = ADC_GetStatus(id, &status);
    *failed = result != ADC_RESULT_SUCCESS;
    if (*failed) Ads_Log(callError, ADC_GetResultText(result));
    return status;
}

void AdMediaSlot::Step() {
    u32 failed = 0;
    switch (state) {
    case REQUEST_ELEMENT: {
        const u32 result = ADC_RequestInventoryElement(name, &elementId);
        if (result == ADC_RESULT_SUCCESS) {
            Ads_Log("Request for Inventory Element information succeeded. (%s)", ADC_GetObjectName(elementId));
            state = AWAIT_ELEMENT;
        } else {
            Ads_Log("ERROR. Request for Inventory Element information failed. (%s)", ADC_GetResultText(result));
            // There is no element to cancel here, so the state is set directly instead of through
            // Fail.
            elementId = 0;
            state = FAILED;
        }
        break;
    }
    case AWAIT_ELEMENT: {
        const u32 status =
            Status(elementId, "ERROR. Failed while getting status of a Inventory Element handle. (%s)", &failed);
        if (failed) {
            Fail();
        } else if (status == ADC_STATUS_OBJECT_READY) {
            Ads_Log("Request for Inventory Element successfully retrieved data.");
            state = REQUEST_CREX;
        } else if (status != ADC_STATUS_OBJECT_PENDING) {
            Ads_Log("Request for Inventory Element did not return valid data. (%s)", ADC_GetStatusName(status));
            Fail();
        }
        break;
    }
    case REQUEST_CREX: {
        // Zero means no creative has been held yet and asks for the first one; after a rotation
        // crexId still holds the one shown, so the next is requested.
        const u32 result = crexId == 0 ? ADC_GetCrex(elementId, &crexId) : ADC_GetNextCrex(elementId, &crexId);
        if (result == ADC_RESULT_SUCCESS) {
            Ads_Log("Request for Creative Execution information succeeded.");
            state = AWAIT_CREX;
        } else {
            Ads_Log("ERROR. Request for Creative Execution information failed. %s", ADC_GetResultText(result));
            Fail();
        }
        break;
    }
    case AWAIT_CREX: {
        const u32 status =
            Status(crexId, "Failed while getting status of a Creative Execution handle.(%s)", &failed);
        if (failed) {
            Fail();
        } else if (status == ADC_STATUS_OBJECT_READY) {
            Ads_Log("Request for Creative Execution successfully retrieved data.");
            state = REQUEST_MEDIA;
        } else if (status != ADC_STATUS_OBJECT_PENDING) {
            // A pending status matches no branch and leaves the state alone, so the same question
            // is asked on the next Step.
            Ads_Log("Request for Creative Execution did not return valid data. (%s)", ADC_GetStatusName(status));
            Fail();
        }
        break;
    }
    case REQUEST_MEDIA: {
        const u32 result = ADC_RequestMedia(crexId);
        if (result == ADC_RESULT_SUCCESS) {
            Ads_Log("Request for Ad Media information succeeded.");
            state = AWAIT_MEDIA;
        } else {
            Ads_Log("ERROR. Request for Ad Media information failed. (%s)", ADC_GetResultText(result));
            Fail();
        }
        break;
    }
    case AWAIT_MEDIA: {
        // Polls the same crexId as AWAIT_CREX; the state alone tells that ready now refers to the
        // media.
        const u32 status =
            Status(crexId, "ERROR. Failed while getting status of a Creative Execution handle.(%s)", &failed);
        if (failed) {
            Fail();
        } else if (status == ADC_STATUS_OBJECT_READY) {
            Ads_Log("Request for Ad Media successfully retrieved data.");
            state = TAKE_MEDIA;
        } else if (status != ADC_STATUS_OBJECT_PENDING) {
            Ads_Log("Request for Ad Media did not return valid data.(%s)", ADC_GetStatusName(status));
            Fail();
        }
        break;
    }
    case TAKE_MEDIA: {
        const u8* data = nullptr;
        u32 size = 0;
        const u32 result = ADC_GetMediaData(crexId, &data, &size);
        if (result != ADC_RESULT_SUCCESS) {
            Ads_Log("ERROR. Retrieval for Ad Media Data failed. (%s)", ADC_GetResultText(result));
            Fail();
        } else if (!TakeMedia(data, size)) {
            Fail();
        } else {
            state = SHOWING;
        }
        break;
    }
    case SHOWING: {
        u32 status = ADC_STATUS_INVALID;
        // A failed status call is ignored here, so the slot keeps showing what it has instead of
        // failing.
        if (ADC_GetStatus(elementId, &status) == ADC_RESULT_SUCCESS && status == ADC_STATUS_ROTATE_INVENTORY_ELEMENT) {
            Ads_Log("Request for NEXT Creative Execution information succeeded.");
            state = REQUEST_CREX;
        }
        break;
    }
    default:
        break;
    }
}

// Called once per frame, after the draws that set seenThisFrame. With nothing seen the count goes
// 1, 2, 3; at 3 swapAllowed is set for one frame and the count restarts, so the chance returns
// every third unseen frame. A seen frame puts the count back to 0.
void AdMediaSlot::CountView() {
    swapAllowed = 0;
    unseenFrames = seenThisFrame ? 0 : unseenFrames + 1;
    if (unseenFrames > 2) {
        swapAllowed = 1;
        unseenFrames = 0;
    }
    seenThisFrame = 0;
}
