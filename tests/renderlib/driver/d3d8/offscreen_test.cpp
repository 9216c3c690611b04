#include "driverfixture.h"

namespace {

// Run alone, on a machine with a display too, the driver's tests draw
// off-screen: no window is shown and nothing of the display's is left over
// for the leak check.
TEST(DriverTests, RunOffScreenWhateverTheEnvironment) { EXPECT_TRUE(Os_VideoOffscreen()); }

}  // namespace
