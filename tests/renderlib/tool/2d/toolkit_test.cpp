#include <vector>

#include "renderlib/src/engine.h"
#include "toolkitfixture.h"

namespace {

using ToolkitLifecycle = Toolkit2dTest;

// Counts the engine's allocations while it lives.
class CountedAllocations {
public:
    CountedAllocations() : saved(engineInstance->memoryFuncs) {
        original = saved.alloc;
        count = 0;
        engineInstance->memoryFuncs.alloc = [](std::size_t bytes) {
            ++count;
            return original(bytes);
        };
    }
    ~CountedAllocations() { engineInstance->memoryFuncs = saved; }
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;
    int Count() const { return count; }

private:
    MemoryFunctions saved;
    static inline void* (*original)(std::size_t) = nullptr;
    static inline int count = 0;
};

// The program sets the metric and closes the toolkit whether or not it was
// opened; a closed toolkit makes nothing and fails nothing.
TEST_F(ToolkitLifecycle, AClosedToolkitMakesNothing) {
    Toolkit2dClose();
    Toolkit2dClose();
    Device2dSetMetric(0, 0, 640, 480);
    EXPECT_EQ(Path2dCreate(), nullptr);
    EXPECT_EQ(Brush2dCreate(), nullptr);
    EXPECT_EQ(Font2dCreate(), nullptr);
    EXPECT_EQ(Font2dRead("Anything"), nullptr);
    EXPECT_EQ(Path2dDestroy(nullptr), 0);

    // Opening again starts from the defaults: metric (0, 0, 1, 1), the
    // path "fonts\".
    ASSERT_EQ(Toolkit2dOpen(camera), 1);
    EXPECT_STREQ(Font2dGetPath(), "fonts\\");
    EXPECT_NEAR(Device2dGetPixelStep(), 1.0f / 240.0f, 1e-7f);
    EXPECT_NE(Path2dCreate(), nullptr);
}

// The brush and path lists are made with the entries per block and the
// blocks set before the toolkit opens: the blocks come at open, and the
// first object past them costs one allocation more than the others.
TEST_F(ToolkitLifecycle, TheBrushAndPathListsTakeTheParametersSetBeforeOpening) {
    struct Case {
        const char* list;
        void (*setParameters)(i32 entriesPerBlock, i32 blocksToPreallocate);
        void (*make)();
        int heldAtOpen;  // the path module's scratch record
    };
    const Case cases[] = {
        {"brushes", Brush2dSetFreeListCreateParams, [] { ASSERT_NE(Brush2dCreate(), nullptr); }, 0},
        {"paths", Path2dSetFreeListCreateParams, [] { ASSERT_NE(Path2dCreate(), nullptr); }, 1},
    };
    const auto reopen = [this] {
        Toolkit2dClose();
        CountedAllocations counted;
        EXPECT_EQ(Toolkit2dOpen(camera), 1);
        return counted.Count();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        c.setParameters(3, 1);
        const int withOneBlock = reopen();
        c.setParameters(3, 4);
        EXPECT_EQ(reopen() - withOneBlock, 3);
        std::vector<int> costs;
        for (int entry = c.heldAtOpen; entry < 3 * 4 + 1; ++entry) {
            CountedAllocations counted;
            c.make();
            costs.push_back(counted.Count());
        }
        const std::vector<int> inTheBlocks(costs.size() - 1, costs.front());
        EXPECT_EQ(std::vector<int>(costs.begin(), costs.end() - 1), inTheBlocks);
        EXPECT_EQ(costs.back(), costs.front() + 1);

        // A list of no entries a block is refused, and so is the opening.
        c.setParameters(0, 1);
        Toolkit2dClose();
        EXPECT_EQ(Toolkit2dOpen(camera), 0);
        c.setParameters(16, 1);
    }
    ASSERT_EQ(Toolkit2dOpen(camera), 1);
}

}  // namespace
