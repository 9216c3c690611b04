/*
 * Owns the client's global state and the texts for its result and status codes. Functions of the
 * client pass their result through Adc_Result, which stores it for ADC_GetLastResult. The destroy
 * functions clear the global pointers along with the objects, so the state keeps no pointer to a
 * deleted session or zone.
 */
#include "adclient/state.h"

#include <initializer_list>

#include "adclient/objects.h"
#include "adclient/session.h"

AdClientState client{};

// The locator is reached on this machine unless a build says otherwise; a
// game without a local ad server finds the connection refused at once.
const char* const ADC_LOCATOR_HOST = "127.0.0.1";

namespace {

// Indexed by result code, so the order must follow the codes. A new code without a text would
// leave a null pointer at the end.
const char* const kResultTexts[ADC_RESULT_COUNT] = {
    "Success ",
    "Unclassified",
    "Library not initialised",
    "Initialise called twice",
    "system busy. cant handle request now",
    "Functionality is not implemented",
    "Invalid parameter(s)",
    "The inventory element does not have a crex",
    "cant allocate memory",
    "cant initalize communication hardware; Machine may not be online equipped",
    "Couldn't establish connection to the AdServer",
    "Network error. Check cables and equipment for errors",
    "Unexpectedly lost connection to server",
    "Cannot join multiple sessions, call ADC_LeaveSession()",
};

const char* const kStatusNames[ADC_STATUS_COUNT] = {
    "ADC_STATUS_INVALID",
    "ADC_STATUS_OBJECT_READY",
    "ADC_STATUS_OBJECT_PENDING",
    "ADC_STATUS_OBJECT_NOT_FOUND",
    "ADC_STATUS_NEXT_BINARY_CHUNK",
    "ADC_STATUS_BINARY_CHUNK_ERROR",
    "ADC_STATUS_ROTATE_INVENTORY_ELEMENT",
    "ADC_STATUS_FLUSH_ZONE",
};

}  // namespace

// Returning the value lets a caller record and return a result in one statement.
u32 Adc_Result(u32 result) {
    client.lastResult = result;
    return result;
}

void Adc_DestroySession(CGameSession* session) {
    if (!session) return;
    // One session can sit in several slots at once, for example as both the current and the
    // start-up session, so all three are compared before the delete.
    for (CGameSession** slot : {&client.session, &client.startupSession, &client.joinedSession})
        if (*slot == session) *slot = nullptr;
    delete session;
}

void Adc_DestroyZone() {
    delete client.zone;
    client.zone = nullptr;
}

u32 ADC_GetLastResult() { return client.lastResult; }

// A code outside the table gets the "Unclassified" text, so the index stays in range.
const char* ADC_GetResultText(u32 result) {
    return kResultTexts[result < ADC_RESULT_COUNT ? result : ADC_RESULT_UNCLASSIFIED];
}

// An unknown status gets entry 0, "ADC_STATUS_INVALID".
const char* ADC_GetStatusName(u32 status) { return kStatusNames[status < ADC_STATUS_COUNT ? status : 0]; }

const char* ADC_GetVersion() { return "2.6.6.0.2005Oct06.71.000000"; }
