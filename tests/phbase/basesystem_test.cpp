/*
 * Checks how the library starts, stops and returns its memory. Singletons made through
 * SingletonRegistry::obtain are recorded in g_destroyed as they die, while CountingMemory watches
 * every block, so one quit shows both the order of destruction and any block left over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phbase/countingmemory.h"
#include "phbase/librarytest.h"
#include "phbase/debugutil/monitorstack.h"
#include "phbase/stream/outputstream.h"
#include "phbase/stream/streamfactory.h"
#include "phbase/system/basesystem.h"
#include "phbase/system/errorreport.h"
#include "phbase/system/singletonregistry.h"

namespace {

std::vector<int> g_destroyed;

template <int N>
struct Single : PhysicsRoot {
    // Each N has its own holder, which quit sets back to null so that a later get makes a new
    // object.
    static inline PhysicsRoot* holder = nullptr;
    static Single* get() { return SingletonRegistry::obtain<Single>(holder); }
    ~Single() override { g_destroyed.push_back(N); }
};

const char kBanner[] =
    "-------------------------------------\n"
    " Physics Core - Version(4545) Build(20021015)\n"
    " Client version\n"
    " Base system initialized.             \n"
    "--------------------------------------\n";

TEST(BaseSystem, InitPrintsTheBannerOnceAndQuitWithoutInitDoesNothing) {
    ASSERT_FALSE(BaseSystem::isInitialised());
    EXPECT_EQ(BaseSystem::quit(), 0);
    EXPECT_FALSE(SingletonRegistry::exists());

    testing::internal::CaptureStdout();
    EXPECT_EQ(BaseSystem::init(), 0);
    EXPECT_EQ(BaseSystem::init(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kBanner);
    EXPECT_TRUE(BaseSystem::isInitialised());
    ASSERT_EQ(StreamFactoryList::getInstance()->getCount(), 1);
    EXPECT_STREQ(StreamFactoryList::getInstance()->get(0)->getName(), "DefaultStreambufSource");
    // Starts are not counted: one quit ends the library even after two calls to init.
    EXPECT_EQ(BaseSystem::quit(), 0);
    EXPECT_FALSE(BaseSystem::isInitialised());
    EXPECT_EQ(BaseSystem::quit(), 0);
}

TEST(BaseSystem, QuitDestroysEverySingletonInRegistrationOrder) {
    // The hook must be in place before the library starts, or blocks allocated earlier would count
    // as mismatched when freed.
    CountingMemory memory;
    g_destroyed.clear();
    StartLibraryQuietly();

    // Taking 2 before 1 makes registration order differ from numeric order, so {2, 1} can only
    // mean registration order.
    Single<2>* two = Single<2>::get();
    Single<1>* one = Single<1>::get();
    EXPECT_EQ(Single<2>::get(), two);
    Monitor* cached = nullptr;
    cached = MonitorStack::getInstance()->getMonitor("/Stats/Thing", &cached, MONITOR_INTEGER);
    ASSERT_NE(cached, nullptr);
    ErrorReport::getInstance();
    EXPECT_NE(one, nullptr);

    BaseSystem::quit();
    EXPECT_EQ(g_destroyed, (std::vector<int>{2, 1}));
    EXPECT_EQ(Single<1>::holder, nullptr);
    EXPECT_EQ(Single<2>::holder, nullptr);
    EXPECT_EQ(cached, nullptr);  // the monitor tree cleared the caller's word
    EXPECT_FALSE(SingletonRegistry::exists());
    // Everything the library allocated went back, each block with its size and class.
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(memory.mismatchedFrees, 0);
    // Single<1> and Single<2> have the same size and class, so both frees match this one record.
    EXPECT_EQ(memory.countFrees(sizeof(Single<1>), MEMCLASS_SINGLETON), 2);
    EXPECT_EQ(memory.countFrees(sizeof(MonitorStack), MEMCLASS_SINGLETON), 1);

    // After a restart a getter makes a fresh object.
    StartLibraryQuietly();
    EXPECT_NE(Single<1>::get(), nullptr);
    BaseSystem::quit();
    // The list was not cleared and only Single<1> was made after the restart, so one more 1 is
    // added.
    EXPECT_EQ(g_destroyed, (std::vector<int>{2, 1, 1}));
}

}  // namespace
