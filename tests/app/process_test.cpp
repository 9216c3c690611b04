/*
 * Tests the process scheduler by giving each process callbacks that log their name and a scripted
 * answer to return from update. Process_Update runs the current process once per call and returns
 * 0 when none is left. What update returns decides the next step: itself to stay, another process
 * to hand over to, or null to end and let the parent resume. The log shows which callbacks ran, in
 * what order and with which frame time.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/process.h"

namespace {

// Each test process has a name and returns what its script says.
struct Script {
    std::string name;
    // Null ends the process; another process becomes its child and runs from the next frame.
    Process* next = nullptr;  // returned by update; the process itself to stay
};

// The callbacks receive nothing but the record, so its address is the key to the script. Ended
// records are reused at the same address, hence the clearing in SetUp.
std::map<Process*, Script> g_scripts;
std::vector<std::string> g_log;

std::string Name(Process* p) { return g_scripts[p].name; }

void Init(Process* p) { g_log.push_back(Name(p) + ".init"); }

Process* Update(Process* p, f32 dt) {
    // The text is cut to four characters, not rounded: 0.125 is logged as 0.12.
    g_log.push_back(Name(p) + ".update " + std::to_string(dt).substr(0, 4));
    EXPECT_EQ(Process_GetDeltaTime(), dt);
    return g_scripts[p].next;
}

void Render(Process* p) { g_log.push_back(Name(p) + ".render"); }

void End(Process* p) { g_log.push_back(Name(p) + ".end"); }

Process* Make(const std::string& name, bool withInit = true, bool withUpdate = true) {
    Process* p = Process_Create();
    EXPECT_NE(p, nullptr);
    // A new process stays current until a test changes its script.
    g_scripts[p] = {name, p};
    if (withInit) Record_SetWord1(p, Init);
    if (withUpdate) Process_SetUpdate(p, Update);
    Process_SetRender(p, Render);
    Process_SetEnd(p, End);
    return p;
}

std::vector<std::string> TakeLog() { return std::exchange(g_log, {}); }

class ProcessTest : public testing::Test {
protected:
    void SetUp() override {
        Process_Init();
        g_scripts.clear();
        g_log.clear();
    }
};

}  // namespace

TEST_F(ProcessTest, RunsInitUpdateRenderThenEnd) {
    EXPECT_EQ(Process_Update(0.5f), 0u);  // nothing to run yet
    Process* a = Make("A");
    // The first frame of a process gets time 0, whatever is passed in, as it has not run before.
    EXPECT_EQ(Process_Update(0.25f), 1u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.init", "A.update 0.00", "A.render"}));
    EXPECT_EQ(Process_Update(0.25f), 1u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.update 0.25", "A.render"}));

    // The last process ends: 0 on that same call.
    g_scripts[a].next = nullptr;
    EXPECT_EQ(Process_Update(0.125f), 0u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A.update 0.12", "A.end"}));
    EXPECT_EQ(Process_Update(0.125f), 0u);
    EXPECT_TRUE(TakeLog().empty());
    // Calls without a process count too: 0.5 + 0.25 + 0.25 + 0.125 + 0.125 = 1.25.
    EXPECT_FLOAT_EQ(Process_GetTime(), 1.25f);
}

TEST_F(ProcessTest, ParentResumesWithFrameTimeZeroAndNoSecondInit) {
    Process* parent = Make("P");
    EXPECT_EQ(Process_Update(0.25f), 1u);
    Process* child = Make("C");
    EXPECT_EQ(Process_Update(0.25f), 1u);  // P is still current: C waits
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"P.init", "P.update 0.00", "P.render", "P.update 0.25", "P.render"}));

    // On the frame of the hand-over P is updated but not rendered, and C starts only on the next
    // call.
    g_scripts[parent].next = child;
    EXPECT_EQ(Process_Update(0.25f), 1u);
    EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(Process_Update(0.25f), 1u);
    EXPECT_EQ(Process_Update(0.25f), 1u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"P.update 0.25", "C.init", "C.update 0.00", "C.render",
                                                   "C.update 0.25", "C.render"}));

    // P must stay on its own again before C ends; otherwise it would return the ended record of C
    // when it resumes.
    g_scripts[parent].next = parent;
    g_scripts[child].next = nullptr;
    EXPECT_EQ(Process_Update(0.25f), 1u);
    EXPECT_EQ(Process_Update(0.25f), 1u);
    EXPECT_EQ(Process_Update(0.25f), 1u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"C.update 0.25", "C.end", "P.update 0.00", "P.render",
                                                   "P.update 0.25", "P.render"}));
    // The raw time keeps counting on frames whose own frame time is 0.
    EXPECT_FLOAT_EQ(Process_GetTime(), 2.0f);
}

TEST_F(ProcessTest, ProcessWithoutUpdateEndsOnItsFirstFrame) {
    Process* parent = Make("P");
    Process_Update(0.1f);
    // Without an update callback C counts as finished: it gets init and end but no render. The
    // call still returns 1 because P is there to resume.
    Process* child = Make("C", true, false);
    g_scripts[parent].next = child;
    Process_Update(0.1f);
    TakeLog();
    EXPECT_EQ(Process_Update(0.1f), 1u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"C.init", "C.end"}));
    g_scripts[parent].next = parent;
    EXPECT_EQ(Process_Update(0.1f), 1u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"P.update 0.00", "P.render"}));
}

TEST_F(ProcessTest, RenderParentDrawsTheScreenUnderAnOverlay) {
    Process* parent = Make("P");
    Process* overlay = Make("O", false);
    Process_SetRender(overlay, [](Process* p) {
        g_log.push_back("O.render");
        // A parent is drawn only when its child asks for it, here after the overlay's own entry. P
        // is not updated meanwhile.
        Process_RenderParent(p);
    });
    g_scripts[parent].next = overlay;
    Process_Update(0.1f);
    TakeLog();
    Process_Update(0.1f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"O.update 0.00", "O.render", "P.render"}));
    Process_RenderParent(parent);  // no parent: nothing
    Process_RenderParent(nullptr);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ProcessTest, EndedRecordsGoBackToThePool) {
    Process* first = Make("A", false);
    g_scripts[first].next = nullptr;
    EXPECT_EQ(Process_Update(0.1f), 0u);
    Process* second = Process_Create();
    // Holds because the ended record is the next one handed out. The null fields below show that
    // no callback or parent link of the old process survives.
    EXPECT_EQ(second, first);  // the freed record is reused, zeroed
    EXPECT_EQ(second->update, nullptr);
    EXPECT_EQ(second->parent, nullptr);
    EXPECT_EQ(Process_GetDeltaTime(), 0.0f);
}
