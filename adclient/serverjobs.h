#pragma once
// The server jobs: each sends one request over one channel and fills the
// client's objects from the response. Each maker returns the new job (already
// on the job list) or null.
#include "base/types.h"

class CJob;
class CGameSession;
class CZone;
class CCrex;
class CInventoryElement;

// The name the locate job matches (Jobs_Find).
extern const char* const ADC_LOCATE_JOB_NAME;

CJob* Job_LocateService();
CJob* Job_CreateSession(CGameSession* session, u32 dependency);
CJob* Job_DownloadZone(CZone* zone, u32 dependency);
CJob* Job_DownloadBinaryData(CCrex* crex, u32 dependency);
CJob* Job_CloseSession(CGameSession* session);
CJob* Job_UploadImpression(CInventoryElement* element);
// The job that releases a crex's media buffer after it was handed out.
CJob* Job_ReleaseBuffer(u32 crexId);
