#include "adclient/htmllog.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "adclient/session.h"
#include "adclient/state.h"

// Closes every running impression and uploads the records of each element.
u32 ADC_Flush() {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    if (!client.zone || !client.session || !client.session->opened || !client.impressionChannel)
        return Adc_Result(ADC_RESULT_UNCLASSIFIED);
    AdLog_Log(2, "-----Starting Flush-----\n");
    for (MediaObject* object = Objects_First(); object; object = object->next) {
        if (object->type != ADC_TYPE_INVENTORY_ELEMENT) continue;
        auto* element = static_cast<CInventoryElement*>(object);
        element->CloseImpression();
        if (element->block && element->block->count) Job_UploadImpression(element);
        // The documented rule restarts an element's reporting time only when
        // it stores a record; here every flush restarts it, because an
        // element that is never seen would otherwise make a flush due on
        // every pump once its first reporting period has passed.
        element->reportingTime = 0;
    }
    client.zone->pendingStatus = ADC_STATUS_OBJECT_READY;
    return Adc_Result(ADC_RESULT_SUCCESS);
}
