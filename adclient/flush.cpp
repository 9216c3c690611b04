#include "adclient/state.h"

// PLACEHOLDER: issue 67 builds the flush; without a zone, an opened session
// and an impression channel nothing is sent.
u32 ADC_Flush() {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    return Adc_Result(ADC_RESULT_UNCLASSIFIED);
}
