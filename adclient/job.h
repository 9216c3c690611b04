#pragma once
// The job list: every piece of asynchronous work of the client is a job on
// one global list ordered by priority. Each pump removes finished jobs and
// gives the first unfinished one a single step.
#include "adclient/alloc.h"
#include "base/types.h"

// Job states: 1 created, 2 started, 0 finished successfully; from 0x100 on
// finished with failure, the bits telling why.
enum : u32 {
    ADC_JOB_SUCCEEDED = 0,
    ADC_JOB_CREATED = 1,
    ADC_JOB_STARTED = 2,
    ADC_JOB_FAILED = 0x100,
    ADC_JOB_NO_SESSION = 0x200,
    ADC_JOB_TIMED_OUT = 0x400,
    ADC_JOB_NETWORK_ERROR = 0x800,
    ADC_JOB_CANCELLED = 0x2000,
    ADC_JOB_BAD_SIGNATURE = 0x4000,
};

enum : i32 {
    ADC_PRIORITY_UPLOAD = 0,
    ADC_PRIORITY_SERVER = 1,
    ADC_PRIORITY_RELEASE = 2,
};

// Seconds a started job has to finish.
constexpr f64 ADC_JOB_TIMEOUT = 60.0;
// The deadline of a job that has not started.
constexpr f64 ADC_JOB_NO_DEADLINE = 1e36;

class CJob : public AdcHeapObject {
public:
    // Takes the next id and joins the list by priority.
    CJob(const char* name, i32 priority);
    // Leaves the list, logging how the job ended.
    virtual ~CJob();
    CJob(const CJob&) = delete;
    CJob& operator=(const CJob&) = delete;

    // Response bytes; last is true with the final call.
    virtual i32 OnData(const u8* data, u32 length, bool last);
    // The first step; true means failure.
    virtual bool Start();
    // Every further step; true means failure.
    virtual bool Update();
    virtual void Cancel();
    // Called once when the job leaves the list with a failure state.
    virtual void OnFailed();
    // Whether the job works for the key (an object or a name).
    virtual bool Matches(const void* key) const;

    bool Failed() const { return state >= ADC_JOB_FAILED; }
    // Adds failure bits; they replace a progress state (created, started),
    // so a started job that times out has the state 0x400 exactly.
    void Fail(u32 bits) { state = (Failed() ? state : 0) | bits; }

    u32 id;
    u32 dependency = 0;
    u32 state = ADC_JOB_CREATED;
    const char* name;
    f64 deadline = ADC_JOB_NO_DEADLINE;
    i32 priority;
    CJob* next = nullptr;
};

// Gives the list one pump.
void Jobs_Pump();
u32 Jobs_Count();
// The client walks its jobs itself; tests look at the first with it.
CJob* Jobs_First();
// The id of the first job that matches key, or 0.
u32 Jobs_Find(const void* key);
// Cancels the job with that id and every job that depends on it; false when
// no job has that id.
bool Jobs_Cancel(u32 id);
// Cancels every job but the impression uploads.
void Jobs_CancelAllButUploads();
// Cancels every job (a shut-down that ran out of time).
void Jobs_CancelAll();
// Fails every job that depends on job.
void Jobs_FailDependents(const CJob* job);
// Destroys every job left (the last resort of a shut-down).
void Jobs_DestroyAll();
