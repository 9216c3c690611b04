#include "adclient/admanager.h"

// PLACEHOLDER: the client does not run.
u32 Ads_Startup() { return 0; }

// PLACEHOLDER
void Ads_Shutdown() {}

// PLACEHOLDER
void Ads_Update(f32) {}

// PLACEHOLDER (issue 68): no ad slots yet.
void Ads_BindSurface(void*, const char*) {}

// PLACEHOLDER (issue 68)
void Ads_CopyBinding(void*, void*) {}

// PLACEHOLDER (issue 68)
void Ads_ReportDraw(void*, void*, void*, void*) {}

u32 Ads_CheckNonNull(const void* pointer) { return pointer ? 1 : 0; }
