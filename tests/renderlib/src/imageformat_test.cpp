/*
 * Checks how image files are found and read: the registry of formats by extension, the search
 * path, and reading with a mask. Two fake readers take the place of real decoders and log the
 * names they are given, so a test can tell which files were tried, in which order and by which
 * reader. FakeRead turns the first byte of a file into a grey level, which makes the chosen file
 * visible in the pixels. Files are written with host separators into a temporary folder, while the
 * library is mostly given names with backslashes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imagefiles.h"
#include "os/win32/path.h"
#include "renderlib/src/imageformat.h"

namespace {

std::vector<std::string> readNames;
// Names the fake reader refuses.
std::vector<std::string> refused;

// A 2 x 1 image whose pixels are grey levels taken from the file's first
// byte, with alpha 255.
Image* FakeRead(const char* fileName) {
    // Logged before the refusal, so a refused name still counts as tried.
    readNames.push_back(fileName);
    for (const std::string& name : refused)
        if (name == fileName) return nullptr;
    char host[1024];
    // The name may hold backslashes and has to be turned into a host path before it can be opened.
    // If that fails the level is 0, but an image still comes back.
    const std::vector<u8> bytes = Os_ResolvePath(fileName, host, sizeof(host)) ? ReadFile(host)
                                                                                : std::vector<u8>{};
    Image* image = MadeImage(2, 1, 32);
    for (i32 x = 0; x < 2; ++x) {
        const u8 level = bytes.empty() ? 0 : bytes[0];
        SetPixel(image, x, 0, {level, level, level, 255});
    }
    return image;
}

// Reads nothing; its prefix in the log tells its calls from those of FakeRead.
Image* OtherRead(const char* fileName) {
    readNames.push_back(std::string("other:") + fileName);
    return nullptr;
}

class ImageFormats : public ImageFiles {
protected:
    void SetUp() override {
        ImageFiles::SetUp();
        readNames.clear();
        refused.clear();
    }
};

TEST_F(ImageFormats, ExtensionsAreStoredInBothCasesAndReplacedOnSecondRegistration) {
    ASSERT_EQ(ImageRegisterFormat("Png", OtherRead, nullptr), 1);
    // Differs from the first registration only in case, so it replaces the reader and keeps the
    // entry's place ahead of the long one.
    ASSERT_EQ(ImageRegisterFormat("pNG", FakeRead, nullptr), 1);
    ASSERT_EQ(ImageRegisterFormat("abcdefghijklmnopqrstuvwxyz", FakeRead, nullptr), 1);
    const ImageFormat* format = ImageModuleGlobals()->formats;
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->lowerExtension, ".png");
    EXPECT_STREQ(format->upperExtension, ".PNG");
    EXPECT_EQ(format->read, FakeRead);
    ASSERT_NE(format->next, nullptr);
    // Long extensions are cut: the dot and 18 letters remain, 19 characters in all.
    EXPECT_STREQ(format->next->lowerExtension, ".abcdefghijklmnopqr");
    EXPECT_EQ(format->next->next, nullptr);
}

TEST_F(ImageFormats, ReadPicksTheFormatByTheExtensionOfTheLastComponent) {
    ImageRegisterFormat("bmp", OtherRead, nullptr);
    ImageRegisterFormat("png", FakeRead, nullptr);
    WriteFile("pics.d/x.png", {1});
    WriteFile("pics.d/noext", {1});
    struct Case {
        const char* name;
        bool read;
    };
    // Just the all-lower and all-upper spellings match, so ".Png" finds no reader. In
    // "pics.d\noext" the dot belongs to the folder and must not be taken for an extension.
    for (const Case& c : {Case{"pics.d\\x.png", true}, Case{"PICS.D\\X.PNG", true}, Case{"pics.d\\x.Png", false},
                          Case{"pics.d\\noext", false}, Case{"pics.d/x.png", true}, Case{"c:pics.d\\x.png", true}}) {
        SCOPED_TRACE(c.name);
        readNames.clear();
        Image* image = ImageRead(c.name);
        EXPECT_EQ(image != nullptr, c.read);
        if (image) ImageDestroy(image);
        EXPECT_EQ(readNames.size(), c.read ? 1u : 0u);
    }
    EXPECT_EQ(ImageRead(nullptr), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNullArgument));
}

TEST_F(ImageFormats, NothingRegisteredReadsNothing) {
    WriteFile("x.png", {1});
    EXPECT_EQ(ImageRead("x.png"), nullptr);
}

TEST_F(ImageFormats, ThePathIsSearchedInOrderUntilAReaderSucceeds) {
    ImageRegisterFormat("png", FakeRead, nullptr);
    WriteFile("a/x.png", {10});
    WriteFile("b/x.png", {20});
    WriteFile("c/x.png", {30});
    // Entries are put in front of the name as they stand, so they bring their own trailing
    // backslash. The first has no such file and is skipped, the reader refuses a, and b gives
    // level 20, so c is never tried.
    ASSERT_NE(ImageSetPath("missing\\;a\\;b\\;c\\"), nullptr);
    refused = {"a\\x.png"};
    Image* image = ImageRead("x.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ColourAt(image, 0, 0)[0], 20);
    ImageDestroy(image);
    // Missing files are not handed to the reader; the search stops at the first image.
    EXPECT_EQ(readNames, (std::vector<std::string>{"a\\x.png", "b\\x.png"}));

    // An absolute name is read as it is.
    readNames.clear();
    // The search path is still set, yet the reader gets this name unchanged and without a prefix.
    const std::string absolute = (root_ / "c" / "x.png").string();
    image = ImageRead(absolute.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ColourAt(image, 0, 0)[0], 30);
    ImageDestroy(image);
    EXPECT_EQ(readNames, (std::vector<std::string>{absolute}));
}

TEST_F(ImageFormats, LongPathsGrowTheBuffers) {
    ImageRegisterFormat("png", FakeRead, nullptr);
    // Three folders of 100 letters make the path 9 + 303 = 312 characters long, and the file name
    // is added on top of that.
    const std::string part(100, 'd');
    WriteFile(part + "/" + part + "/" + part + "/x.png", {5});
    const std::string path = "nowhere\\;" + part + "\\" + part + "\\" + part + "\\";
    const char* stored = ImageSetPath(path.c_str());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(ImageGetPath()), path);
    Image* image = ImageRead("x.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ColourAt(image, 0, 0)[0], 5);
    ImageDestroy(image);
    // The lookup also has to build the long name to find the file.
    EXPECT_STREQ(ImageFindFileType("x"), ".png");
    EXPECT_EQ(ImageSetPath(nullptr), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNullArgument));
}

TEST_F(ImageFormats, FindFileTypeTriesFormatsInRegistrationOrder) {
    ImageRegisterFormat("bmp", OtherRead, nullptr);
    ImageRegisterFormat("png", FakeRead, nullptr);
    WriteFile("t/both.png", {1});
    WriteFile("t/both.bmp", {1});
    WriteFile("t/only.png", {1});
    ImageSetPath("t\\");
    // Both files exist, so the format registered first decides.
    EXPECT_STREQ(ImageFindFileType("both"), ".bmp");
    EXPECT_STREQ(ImageFindFileType("only"), ".png");
    EXPECT_EQ(ImageFindFileType("none"), nullptr);
    // Finding the type only tests whether files exist; no reader is called.
    EXPECT_TRUE(readNames.empty());
}

TEST_F(ImageFormats, ReadMaskedAppliesTheMaskOrGivesNothing) {
    ImageRegisterFormat("png", FakeRead, nullptr);
    WriteFile("pic.png", {100});
    WriteFile("mask.png", {60});
    Image* image = ImageReadMasked("pic.png", "mask.png");
    ASSERT_NE(image, nullptr);
    // FakeRead gives the mask alpha 255, so the 60 can only come from its grey level: the mask's
    // brightness is turned into alpha before it is applied.
    EXPECT_EQ(ColourAt(image, 1, 0), (std::vector<u8>{100, 100, 100, 60}));
    ImageDestroy(image);

    image = ImageReadMasked("pic.png", "");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ColourAt(image, 1, 0)[3], 255);
    ImageDestroy(image);

    // A missing mask or image: nothing, and nothing leaks.
    EXPECT_EQ(ImageReadMasked("pic.png", "nomask.png"), nullptr);
    EXPECT_EQ(ImageReadMasked("nopic.png", "mask.png"), nullptr);
}

}  // namespace
