#include "toolkitfixture.h"

namespace {

using ToolkitLifecycle = Toolkit2dTest;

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

}  // namespace
