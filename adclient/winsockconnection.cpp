#include "adclient/connection.h"

// PLACEHOLDER: issue 66 builds the Winsock connection; none can be made yet.
CNetConnection* Adc_CreateWinsockConnection() { return nullptr; }
