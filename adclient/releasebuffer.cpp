/*
 * Defines a job that releases the media of one crex when it starts, and logs a message first if
 * that media was not marked as handed out.
 */
#include "adclient/htmllog.h"
#include "adclient/job.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"

namespace {

// Releases a crex's media buffer once the caller has had it.
class CJobReleaseBuffer : public CJob {
public:
    explicit CJobReleaseBuffer(u32 crexId) : CJob("CJobReleaseBuffer", ADC_PRIORITY_RELEASE), crexId_(crexId) {}

    bool Start() override {
        auto* crex = static_cast<CCrex*>(Objects_FindById(crexId_, ADC_TYPE_CREX));
        if (!crex) return true;
        if (!crex->handedOut) AdLog_Log(4, "Somebody forgot to pick up data");
        crex->ReleaseMedia();
        state = ADC_JOB_SUCCEEDED;
        return false;
    }

private:
    // An id rather than a pointer, since the crex may be destroyed before the job starts.
    u32 crexId_;
};

}  // namespace

CJob* Job_ReleaseBuffer(u32 crexId) { return new CJobReleaseBuffer(crexId); }
