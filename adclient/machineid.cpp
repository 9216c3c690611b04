#include "adclient/machineid.h"

// PLACEHOLDER: issue 66 fills the machine identifier; the gamer string is
// empty.
void Adc_MakeGamerString(char (&out)[ADC_GAMER_STRING_CAPACITY]) { out[0] = '\0'; }
