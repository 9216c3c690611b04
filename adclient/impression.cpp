#include "adclient/adclient.h"
#include "adclient/objects.h"

// PLACEHOLDER: issue 67 builds the impression model; reports are dropped.
void CInventoryElement::Update(CCrex*, const ADC_ImpressionRecord&) {}

// PLACEHOLDER: issue 67
void CInventoryElement::PumpImpressions() {}

// PLACEHOLDER: issue 67
void CInventoryElement::CloseImpression() {}
