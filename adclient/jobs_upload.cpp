// Uploading an inventory element's impression records.
#include "adclient/angletext.h"
#include "adclient/commjob.h"
#include "adclient/httprequest.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "adclient/session.h"
#include "adclient/state.h"

namespace {

class CJobUploadImpression : public CCommJob {
public:
    // The records go into the body at once and leave the element: an
    // impression is counted at most once, even when the upload fails.
    explicit CJobUploadImpression(CInventoryElement* element)
        : CCommJob("CJobUploadImpression", ADC_PRIORITY_UPLOAD, &client.impressionChannel, ADC_METHOD_POST,
                   "/impsrv/impressionUpdate") {
        CGameSession* session = client.session;
        ImpressionBlock* block = element->block;
        Body_String(&body, ADC_PROTOCOL_VERSION);
        Body_U32(&body, session ? session->sessionId : 0);
        Body_U32(&body, session ? session->gamerId : 0);
        Body_U64(&body, session ? session->Time() : 0);
        Body_U16(&body, block->count);
        for (u32 i = 0; i < block->count; ++i) {
            const ImpressionRecord& r = block->records[i];
            Body_U8(&body, r.valid ? 'i' : 'v');
            Body_U64(&body, r.sessionTime);
            Body_U32(&body, r.crexId);
            Body_U32(&body, element->referenceId);
            Body_U32(&body, r.duration);
            Body_U32(&body, r.size);
            char angle[ADC_ANGLE_TEXT_CAPACITY];
            Adc_FormatAngle(r.angle, angle);
            Body_String(&body, angle);
        }
        block->count = 0;
    }
};

}  // namespace

CJob* Job_UploadImpression(CInventoryElement* element) { return new CJobUploadImpression(element); }
