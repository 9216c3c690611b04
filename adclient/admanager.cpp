#include "adclient/admanager.h"

// PLACEHOLDER: the client does not run.
u32 Ads_Startup() { return 0; }

// PLACEHOLDER
void Ads_Shutdown() {}

// PLACEHOLDER
void Ads_Update(f32) {}
