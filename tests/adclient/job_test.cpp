/*
 * Drives the job list with a scripted job and checks order, life cycle, time-out, cancelling and
 * lookup. A StepJob enters the list when it is constructed and writes its steps into the fixture's
 * trace; Jobs_Pump then starts, updates and removes jobs from the head. A job ends by a change of
 * its state, and the pump after that logs the ending and deletes the job. Tests therefore save an
 * id before pumping if they need it afterwards.
 */
#include "adclient/job.h"

#include "client_fixture.h"

namespace {

// A job that logs its steps into a shared trace and finishes after a given
// number of updates with a given state (never when finishAfter is 0).
class StepJob : public CJob {
public:
    // The base constructor links the job into the list, so a plain new is enough and the tests
    // never delete one. The trace must outlive the job. The default final state 0 ends a job as a
    // success.
    StepJob(const char* name, i32 priority, std::string* trace, int finishAfter = 1, u32 finalState = 0)
        : CJob(name, priority), trace_(trace), finishAfter_(finishAfter), finalState_(finalState) {}

    bool Start() override {
        *trace_ += std::string("start ") + name + ";";
        return false;
    }
    bool Update() override {
        *trace_ += std::string("update ") + name + ";";
        // With finishAfter 0 the count is never touched and the state never set, so only a
        // time-out or a cancel ends the job.
        if (finishAfter_ && ++updates_ == finishAfter_) state = finalState_;
        return false;
    }
    // Sets no state itself; the states seen after a cancel come from Jobs_Cancel.
    void Cancel() override { *trace_ += std::string("cancel ") + name + ";"; }
    void OnFailed() override { *trace_ += std::string("failed ") + name + ";"; }

private:
    std::string* trace_;
    int finishAfter_;
    u32 finalState_;
    int updates_ = 0;
};

class JobTest : public ClientTest {
protected:
    std::string Order() const {
        std::string names;
        // Walks from the head and puts a space after each name, so expected strings end in a
        // space.
        for (CJob* job = Jobs_First(); job; job = job->next) names += std::string(job->name) + " ";
        return names;
    }
    std::string trace;
};

TEST_F(JobTest, UnstartedJobsAreOrderedByPriorityThenCreation) {
    new StepJob("one", 1, &trace);
    new StepJob("zero", 0, &trace);
    new StepJob("two", 2, &trace);
    new StepJob("two-b", 2, &trace);
    EXPECT_EQ(Order(), "two two-b one zero ");
    EXPECT_EQ(Jobs_Count(), 4u);
    EXPECT_TRUE(Logged("Creating one, id "));
}

TEST_F(JobTest, AStartedJobKeepsTheHead) {
    new StepJob("low", 0, &trace, 2);
    Jobs_Pump();
    EXPECT_EQ(trace, "start low;update low;");
    // The higher priority does not help here: the list places a new job behind one that has
    // started.
    new StepJob("high", 2, &trace);
    EXPECT_EQ(Order(), "low high ");
}

TEST_F(JobTest, OneStepPerPumpAndFinishedJobsLeaveTheList) {
    new StepJob("a", 1, &trace, 2);
    new StepJob("b", 1, &trace, 1);
    Jobs_Pump();
    EXPECT_EQ(trace, "start a;update a;");
    // The second update finishes a, yet a stays in the list until the next pump, so b gets no step
    // in this one.
    Jobs_Pump();
    EXPECT_EQ(trace, "start a;update a;update a;");
    // The next pump removes a and gives b its first step at once.
    Jobs_Pump();
    EXPECT_EQ(trace, "start a;update a;update a;start b;update b;");
    Jobs_Pump();
    EXPECT_EQ(Jobs_Count(), 0u);
    EXPECT_TRUE(Logged("a, id "));
    EXPECT_TRUE(Logged("completed successfully"));
    EXPECT_TRUE(Logged("process start"));
}

TEST_F(JobTest, EndingsAreLoggedByState) {
    struct Case {
        u32 state;
        const char* text;
    } cases[] = {
        {ADC_JOB_SUCCEEDED, "completed successfully"},
        {ADC_JOB_TIMED_OUT, "Timed out"},
        {ADC_JOB_TIMED_OUT | ADC_JOB_FAILED, "failed (00000500)"},
        {ADC_JOB_BAD_SIGNATURE, "failed (00004000)"},
    };
    for (const Case& c : cases) {
        auto* job = new StepJob("ending", 1, &trace);
        const std::string expected = "ending, id " + std::to_string(job->id) + " " + c.text;
        // Ending the job before its first pump means it is removed without a start or update, as
        // the trace below confirms.
        job->state = c.state;
        Jobs_Pump();
        EXPECT_EQ(Jobs_Count(), 0u);
        EXPECT_TRUE(Logged(expected)) << expected;
    }
    // Only failures call OnFailed.
    EXPECT_EQ(trace, "failed ending;failed ending;failed ending;");
}

TEST_F(JobTest, AStartedJobTimesOutAfterSixtySecondsAndFailsItsDependents) {
    auto* slow = new StepJob("slow", 1, &trace, 0);
    const u32 slowId = slow->id;
    // It never starts: when slow times out, the same pump fails it too, since its dependency can
    // no longer be met.
    auto* after = new StepJob("after", 1, &trace);
    after->dependency = slowId;
    Jobs_Pump();
    AdvanceSeconds(59.9);
    Jobs_Pump();
    EXPECT_EQ(Jobs_Count(), 2u);
    // 59.9 + 0.2 = 60.1 seconds since the start, just past the limit.
    AdvanceSeconds(0.2);
    Jobs_Pump();
    EXPECT_EQ(Jobs_Count(), 0u);
    EXPECT_TRUE(Logged("slow, id " + std::to_string(slowId) + " Timed out"));
    EXPECT_TRUE(Logged("after, id " + std::to_string(slowId + 1) + " failed (00000100)"));
    EXPECT_EQ(trace, "start slow;update slow;update slow;failed slow;failed after;");
}

TEST_F(JobTest, CancellingAnUnstartedJobRemovesItAsSuccessWithoutStarting) {
    auto* job = new StepJob("quiet", 1, &trace);
    EXPECT_TRUE(Jobs_Cancel(job->id));
    Jobs_Pump();
    EXPECT_EQ(trace, "cancel quiet;");
    EXPECT_TRUE(Logged("completed successfully"));
    EXPECT_FALSE(Jobs_Cancel(12345));
}

TEST_F(JobTest, CancellingAStartedJobTakesItsDependents) {
    auto* head = new StepJob("head", 1, &trace, 0);
    auto* dependent = new StepJob("dependent", 1, &trace);
    dependent->dependency = head->id;
    auto* other = new StepJob("other", 1, &trace);
    const u32 headId = head->id;
    Jobs_Pump();
    Jobs_Cancel(headId);
    // The states must be read before the next pump, which deletes both jobs. The started job ends
    // as cancelled, a failure; its unstarted dependent ends as a success.
    EXPECT_EQ(head->state, static_cast<u32>(ADC_JOB_CANCELLED));
    EXPECT_EQ(dependent->state, static_cast<u32>(ADC_JOB_SUCCEEDED));
    EXPECT_EQ(other->state, static_cast<u32>(ADC_JOB_CREATED));
    Jobs_Pump();
    // other runs its only step in this pump and finishes, but would leave the list only in the
    // next one.
    EXPECT_EQ(Order(), "other ");
    EXPECT_TRUE(Logged("head, id " + std::to_string(headId) + " failed (00002000)"));
}

TEST_F(JobTest, EnteringAZoneSparesOnlyImpressionUploads) {
    new StepJob("CJobUploadImpression", 0, &trace);
    new StepJob("CJobDownloadZone", 1, &trace);
    // Both are StepJobs, so the client can tell them apart only by what the constructor was given,
    // such as the name.
    Jobs_CancelAllButUploads();
    Jobs_Pump();
    EXPECT_EQ(Order(), "CJobUploadImpression ");
}

TEST_F(JobTest, JobsAreFoundByWhatTheyMatch) {
    static const char key[] = "key";
    struct KeyJob : StepJob {
        using StepJob::StepJob;
        // Compares addresses, not text. The key is static because a local class cannot use an
        // automatic variable of the enclosing function.
        bool Matches(const void* k) const override { return k == key; }
    };
    new StepJob("plain", 1, &trace);
    auto* keyed = new KeyJob("keyed", 1, &trace);
    EXPECT_EQ(Jobs_Find(key), keyed->id);
    EXPECT_EQ(Jobs_Find("other"), 0u);
}

}  // namespace
