/*
 * Keeps the jobs on one linked list and drives them from its head: constructing a job links it in,
 * deleting it unlinks it. A pump keeps working at the head until a job there is left unfinished,
 * so jobs further back wait for those before them. Failing or cancelling sets a state and leaves
 * the job linked, which lets the list walks go on; the pump deletes it once it reaches the head. A
 * failure is passed on to the jobs whose dependency is the failed id.
 */
#include "adclient/job.h"

#include <cstring>

#include "adclient/clientclock.h"
#include "adclient/htmllog.h"

namespace {

struct JobList {
    CJob* head = nullptr;
    u32 count = 0;
};

JobList jobs;
u32 nextJobId = 1;

void Insert(CJob* job) {
    CJob** link = &jobs.head;
    // Passes over started and finished jobs and those of equal priority, so equals keep their
    // order: with created jobs of 2, 1 and 0, a new 1 goes in before the 0.
    while (*link && !((*link)->state == ADC_JOB_CREATED && (*link)->priority < job->priority))
        link = &(*link)->next;
    job->next = *link;
    *link = job;
    ++jobs.count;
}

void CancelJob(CJob* job, const char* prefix) {
    AdLog_Log(2, prefix, job->name, job->id);
    // A job that never started ends as succeeded, so the pump removes it without OnFailed and
    // without failing its dependents.
    job->state = job->state == ADC_JOB_CREATED ? ADC_JOB_SUCCEEDED : ADC_JOB_CANCELLED;
    job->Cancel();
}

// One step of the pump; true when the pump goes on from the head.
bool PumpHead() {
    CJob* job = jobs.head;
    if (!job) return false;
    if (Adc_ClockSeconds() > job->deadline) job->Fail(ADC_JOB_TIMED_OUT);
    if (job->Failed()) {
        job->OnFailed();
        // Needs the job's id, so it comes before the delete. The dependents get their own OnFailed
        // when they reach the head.
        Jobs_FailDependents(job);
        delete job;
        return true;
    }
    if (job->state == ADC_JOB_SUCCEEDED) {
        delete job;
        return true;
    }
    if (job->state == ADC_JOB_CREATED) {
        job->state = ADC_JOB_STARTED;
        // The time runs from the start, not from creation: started at 100, the job times out after
        // 160. A deadline set beforehand is kept.
        if (job->deadline == ADC_JOB_NO_DEADLINE) job->deadline = Adc_ClockSeconds() + ADC_JOB_TIMEOUT;
        AdLog_Log(2, "%s, id %d process start", job->name, job->id);
        if (job->Start()) {
            job->Fail(ADC_JOB_FAILED);
            return true;
        }
    }
    if (job->Update()) {
        job->Fail(ADC_JOB_FAILED);
        return true;
    }
    // A job that succeeded in Update also ends the pump here and is deleted by the next one.
    return false;
}

}  // namespace

CJob::CJob(const char* jobName, i32 jobPriority) : id(nextJobId++), name(jobName), priority(jobPriority) {
    AdLog_Log(2, "Creating %s, id %d\n", name, id);
    Insert(this);
}

CJob::~CJob() {
    for (CJob** link = &jobs.head; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            --jobs.count;
            break;
        }
    }
    if (state == ADC_JOB_SUCCEEDED) AdLog_Log(2, "%s, id %d completed successfully\n", name, id);
    else if (state == ADC_JOB_TIMED_OUT) AdLog_Log(2, "%s, id %d Timed out\n", name, id);
    else AdLog_Log(2, "%s, id %d failed (%08X)\n", name, id, state);
}

i32 CJob::OnData(const u8*, u32, bool) { return 0; }
bool CJob::Start() { return false; }
bool CJob::Update() { return false; }
void CJob::Cancel() {}
void CJob::OnFailed() {}
bool CJob::Matches(const void*) const { return false; }

void Jobs_Pump() {
    while (PumpHead()) {
    }
}

u32 Jobs_Count() { return jobs.count; }

CJob* Jobs_First() { return jobs.head; }

u32 Jobs_Find(const void* key) {
    for (CJob* job = jobs.head; job; job = job->next)
        if (job->Matches(key)) return job->id;
    return 0;
}

bool Jobs_Cancel(u32 id) {
    bool found = false;
    for (CJob* job = jobs.head; job; job = job->next) {
        if (job->id == id) found = true;
        if (job->id == id || job->dependency == id) CancelJob(job, "Cancelling %s, id %d ");
    }
    return found;
}

void Jobs_CancelAllButUploads() {
    for (CJob* job = jobs.head; job; job = job->next)
        if (std::strcmp(job->name, "CJobUploadImpression") != 0) CancelJob(job, "Cancelling %s, ");
}

void Jobs_CancelAll() {
    for (CJob* job = jobs.head; job; job = job->next)
        if (job->state != ADC_JOB_SUCCEEDED && !job->Failed()) CancelJob(job, "Cancelling %s, id %d ");
}

void Jobs_FailDependents(const CJob* failed) {
    for (CJob* job = jobs.head; job; job = job->next)
        if (job->dependency == failed->id) job->state = ADC_JOB_FAILED;
}

void Jobs_DestroyAll() {
    while (jobs.head) delete jobs.head;
}
