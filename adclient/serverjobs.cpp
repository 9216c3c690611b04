#include "adclient/serverjobs.h"

const char* const ADC_LOCATE_JOB_NAME = "CJobLocateService";

// PLACEHOLDER: issue 67 builds the server jobs; none can be made yet.
CJob* Job_LocateService() { return nullptr; }
// PLACEHOLDER: issue 67
CJob* Job_CreateSession(CGameSession*, u32) { return nullptr; }
// PLACEHOLDER: issue 67
CJob* Job_DownloadZone(CZone*, u32) { return nullptr; }
// PLACEHOLDER: issue 67
CJob* Job_DownloadBinaryData(CCrex*, u32) { return nullptr; }
// PLACEHOLDER: issue 67
CJob* Job_CloseSession(CGameSession*) { return nullptr; }
// PLACEHOLDER: issue 67
CJob* Job_UploadImpression(CInventoryElement*) { return nullptr; }
