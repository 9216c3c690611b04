/*
 * Runs the fixture's dialog 7 through DialogBoxParamA and compares what its procedure recorded in
 * g_seen with what a user's actions should cause. Input comes either from a script file named by
 * ORX_DIALOG or from messages that the g_onInit hook sends while the dialog is being set up.
 * Ending the dialog makes Run return 100 for OK or 200 for the Go button. The record and the hook
 * are globals, because the dialog procedure is a plain callback, so they must be reset before a
 * run whose results are compared.
 */
#include "os/win32/dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "os/win32/dialog_font.h"
#include "os/win32/dialog_fixture.h"
#include "os/win32/dialog_internal.h"
#include "os/win32/errors.h"

namespace {

using namespace dialog_fixture;


// What the dialog saw: notifications as "id code", and the controls' states
// when OK was pressed.
struct Seen {
    // Id and notification code: "10 0" is a click on the check box, and "13 1" a changed selection
    // in the list.
    std::vector<std::string> commands;
    LPARAM initParam = 0;
    // 99 is no button state and -2 is neither an index nor CB_ERR, so these values remain only if
    // the dialog ended without OK.
    UINT check = 99, radioA = 99, radioB = 99;
    LRESULT selection = -2;
};

Seen g_seen;
std::function<void(HWND)> g_onInit;

INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_seen.initParam = lParam;
        for (const char* item : {"alpha", "beta", "gamma"})
            SendDlgItemMessageA(dialog, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // Setting the selection by message sends no notification, so this leaves nothing in the
        // recorded commands.
        SendDlgItemMessageA(dialog, kList, CB_SETCURSEL, 0, 0);
        // The hook comes last, so it finds three items with the first selected. It may end the
        // dialog itself.
        if (g_onInit) g_onInit(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Focus and open or close notifications of the list are left out of the record, so the
    // expected commands hold just clicks and selection changes.
    if (code == CBN_SETFOCUS || code == CBN_KILLFOCUS || code == CBN_DROPDOWN || code == CBN_CLOSEUP) return TRUE;
    g_seen.commands.push_back(std::to_string(id) + " " + std::to_string(code));
    // The states are read before EndDialog, while the controls are still there to ask.
    if (id == IDOK) {
        g_seen.check = IsDlgButtonChecked(dialog, kCheck);
        g_seen.radioA = IsDlgButtonChecked(dialog, kRadioA);
        g_seen.radioB = IsDlgButtonChecked(dialog, kRadioB);
        g_seen.selection = SendDlgItemMessageA(dialog, kList, CB_GETCURSEL, 0, 0);
        EndDialog(dialog, 100);
    }
    // Go records no states, so a run that ends here keeps the 99 and -2 defaults.
    if (id == kGo) EndDialog(dialog, 200);
    return TRUE;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Off screen and without a script, the default button answers, so a run ends by itself. A
        // script name left in the environment would change that, hence the unsetenv.
        setenv("ORX_VIDEO", "offscreen", 1);
        unsetenv("ORX_DIALOG");
        g_seen = Seen{};
        g_onInit = nullptr;
        // mkdtemp writes the real name over the X characters, so this must be a writable array,
        // copied to folder_ only afterwards.
        char folder[] = "/tmp/orx-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override {
        unsetenv("ORX_DIALOG");
        std::system(("rm -rf " + folder_).c_str());
    }

    // Writes the answers to a new file, script1.txt, then script2.txt and so on, and points
    // ORX_DIALOG at it. The stream is a temporary, so the text is written out before the variable
    // is set.
    void Script(const std::string& text) {
        const std::string path = folder_ + "/script" + std::to_string(++scripts_) + ".txt";
        std::ofstream(path) << text;
        setenv("ORX_DIALOG", path.c_str(), 1);
    }

    // Returns the value given to EndDialog, or -1 if the dialog couldn't be made. The param
    // reaches Proc as the lParam of WM_INITDIALOG.
    static INT_PTR Run(LPARAM param = 0) {
        return DialogBoxParamA(Os_ModuleInstance(&kResources), MAKEINTRESOURCEA(7), nullptr, Proc, param);
    }

    std::string folder_;
    int scripts_ = 0;
};

TEST_F(DialogTest, AMissingTemplateFails) {
    EXPECT_EQ(DialogBoxParamA(Os_ModuleInstance(&kResources), MAKEINTRESOURCEA(8), nullptr, Proc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(7), nullptr, Proc, 0), -1);
}

TEST_F(DialogTest, OffScreenTheDefaultButtonAnswers) {
    EXPECT_EQ(Run(1234), 100);
    EXPECT_EQ(g_seen.initParam, 1234);
    EXPECT_EQ(g_seen.commands, std::vector<std::string>{"1 0"});
    EXPECT_EQ(g_seen.check, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(g_seen.selection, 0);
}

TEST_F(DialogTest, ScriptedAnswersActLikeTheUser) {
    // In the cases below, a second "check 10 1" finds the box checked and sends nothing, while a
    // second click toggles it back. An unknown item, an index past the three items, a select on a
    // check box, a disabled or absent control and an unknown line are passed over. Unless the
    // script ends the dialog, OK follows. "click 15" ends it, so the click on 10 after it has no
    // effect.
    struct Case {
        const char* lines;
        INT_PTR result;
        std::vector<std::string> commands;
        UINT check, radioA, radioB;
        LRESULT selection;
    } cases[] = {
        {"click 10\n", 100, {"10 0", "1 0"}, 1, 0, 0, 0},
        {"check 10 1\ncheck 10 1\n", 100, {"10 0", "1 0"}, 1, 0, 0, 0},
        {"click 10\nclick 10\n", 100, {"10 0", "10 0", "1 0"}, 0, 0, 0, 0},
        {"click 11\nclick 12\n", 100, {"11 0", "12 0", "1 0"}, 0, 0, 1, 0},
        {"select 13 2\n", 100, {"13 1", "1 0"}, 0, 0, 0, 2},
        {"select 13 \"beta\"\n", 100, {"13 1", "1 0"}, 0, 0, 0, 1},
        {"select 13 \"delta\"\nselect 13 9\nselect 10 1\n", 100, {"1 0"}, 0, 0, 0, 0},
        {"click 14\nclick 99\nnonsense\n", 100, {"1 0"}, 0, 0, 0, 0},
        {"click 15\nclick 10\n", 200, {"15 0"}, 99, 99, 99, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        g_seen = Seen{};
        Script(std::string("# answers\ndialog 7\n") + c.lines);
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(g_seen.commands, c.commands);
        EXPECT_EQ(g_seen.check, c.check);
        EXPECT_EQ(g_seen.radioA, c.radioA);
        EXPECT_EQ(g_seen.radioB, c.radioB);
        EXPECT_EQ(g_seen.selection, c.selection);
    }
}

TEST_F(DialogTest, EachRunOfADialogTakesTheNextBlock) {
    // The first run takes "click 15". The second passes over the block for dialog 9 and checks the
    // box. The third finds no block left, so OK comes with the box unchecked.
    Script("dialog 7\nclick 15\ndialog 9\nclick 10\ndialog 7\nclick 10\n");
    EXPECT_EQ(Run(), 200);
    g_seen = Seen{};
    EXPECT_EQ(Run(), 100);
    EXPECT_EQ(g_seen.check, static_cast<UINT>(BST_CHECKED));
    g_seen = Seen{};
    EXPECT_EQ(Run(), 100);
    EXPECT_EQ(g_seen.check, static_cast<UINT>(BST_UNCHECKED));
}

TEST_F(DialogTest, DropDownListMessages) {
    g_onInit = [](HWND d) {
        EXPECT_EQ(SendDlgItemMessageA(d, kList, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessageA(d, kList, CB_SETITEMDATA, 2, 77), TRUE);
        EXPECT_EQ(SendDlgItemMessageA(d, kList, CB_GETITEMDATA, 2, 0), 77);
        EXPECT_EQ(SendDlgItemMessageA(d, kList, CB_GETITEMDATA, 3, 0), CB_ERR);
        // An index out of range also clears the selection, which the next line sees as CB_ERR.
        EXPECT_EQ(SendDlgItemMessageA(d, kList, CB_SETCURSEL, 5, 0), CB_ERR);
        EXPECT_EQ(SendDlgItemMessageA(d, kList, CB_GETCURSEL, 0, 0), CB_ERR);
        char text[16] = {};
        // The result is the text's length without its terminator.
        EXPECT_EQ(SendDlgItemMessageA(d, kList, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 4);
        EXPECT_STREQ(text, "beta");
        SendDlgItemMessageA(d, kList, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendDlgItemMessageA(d, kList, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(GetDlgCtrlID(GetDlgItem(d, kList)), kList);
        EXPECT_EQ(GetDlgItem(d, 4321), nullptr);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kDisabled)));
    };
    Run();
}

// Pixels of a control's centre in the dialog's client area.
LPARAM Centre(const DialogItemTemplate& item) {
    // The x is halfway across the item, but the y is five pixels below its top edge. Half the
    // list's template height of 60 units could fall below the closed field, as a combo box's
    // height takes in its drop-down part.
    return MAKELPARAM(DialogUnitsToX(item.x + item.cx / 2), DialogUnitsToY(item.y) + 5);
}

// Press and release at one point; a button acts on the release. The position packs x in the low
// word and y in the high word.
void Click(HWND d, LPARAM at) {
    SendMessageA(d, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(d, WM_LBUTTONUP, 0, at);
}

void Key(HWND d, UINT key) { SendMessageA(d, WM_KEYDOWN, key, 0); }

TEST_F(DialogTest, TheKeyboardMovesTheFocusAndPressesControls) {
    g_onInit = [](HWND d) {
        // A known starting place for the Tab steps below.
        SetFocus(GetDlgItem(d, kCheck));
        Key(d, VK_SPACE);  // toggles the check box
        Key(d, VK_TAB);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kRadioA));
        // Moving to Radio B also checks it, which gives "12 0". Reaching Radio A by Tab left no
        // command, as nothing had been checked by that.
        Key(d, VK_DOWN);  // the next radio button of the group
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kRadioB));
        Key(d, VK_TAB);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kList));
        Key(d, VK_DOWN);  // the next item
        Key(d, VK_TAB);   // the disabled button is passed over
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kGo));
        // The dialog learns that Shift is held from this message, so the following Tab goes
        // backwards, again past the disabled button. The key up ends that state.
        SendMessageA(d, WM_KEYDOWN, VK_SHIFT, 0);
        Key(d, VK_TAB);
        SendMessageA(d, WM_KEYUP, VK_SHIFT, 0);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kList));
        Key(d, VK_RETURN);  // the default button
    };
    EXPECT_EQ(Run(), 100);
    EXPECT_EQ(g_seen.commands, (std::vector<std::string>{"10 0", "12 0", "13 1", "1 0"}));
    EXPECT_EQ(g_seen.check, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(g_seen.radioB, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(g_seen.selection, 1);
}

TEST_F(DialogTest, TheMousePressesButtonsAndChoosesFromTheList) {
    g_onInit = [](HWND d) {
        Click(d, Centre(kItems[0]));  // the check box
        Click(d, Centre(kItems[4]));  // disabled: nothing
        // Opening the list, then the third item (the list opens below).
        Click(d, Centre(kItems[3]));
        const int listTop = DialogUnitsToY(kItems[3].y) + 20;
        // One pixel of border, two full rows and three pixels more land in the third row, which is
        // index 2.
        Click(d, MAKELPARAM(DialogUnitsToX(kItems[3].x) + 10, listTop + 1 + 2 * DIALOG_ITEM_HEIGHT + 3));
        // A press that leaves the button before the release does nothing.
        SendMessageA(d, WM_LBUTTONDOWN, MK_LBUTTON, Centre(kItems[5]));
        // Had the release counted as a click on Go, the run would have ended with 200.
        SendMessageA(d, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
        Click(d, Centre(kItems[6]));
    };
    EXPECT_EQ(Run(), 100);
    EXPECT_EQ(g_seen.commands, (std::vector<std::string>{"10 0", "13 1", "1 0"}));
    EXPECT_EQ(g_seen.selection, 2);
}

TEST_F(DialogTest, EscapeSendsCancelAndAltPressesTheUnderlinedControl) {
    g_onInit = [](HWND d) {
        // Escape and WM_CLOSE each arrive as a command with IDCANCEL, 2, though the template has
        // no such button. Proc doesn't end the dialog for it, so Alt+G can still press Go.
        Key(d, VK_ESCAPE);
        SendMessageA(d, WM_CLOSE, 0, 0);
        SendMessageA(d, WM_SYSKEYDOWN, 'G', 0);
    };
    EXPECT_EQ(Run(), 200);
    EXPECT_EQ(g_seen.commands, (std::vector<std::string>{"2 0", "2 0", "15 0"}));
}

TEST_F(DialogTest, CheckedBoxesAndTextAreDrawn) {
    g_onInit = [](HWND d) {
        DialogState* state = Dialog_Find(d);
        ASSERT_NE(state, nullptr);
        auto darkInBox = [&](std::vector<DWORD>& pixels) {
            // Counts black pixels in an eight-pixel-wide strip starting three pixels inside the
            // control's left edge, over its full height. The buffer is stored row by row, so a
            // pixel is at y * width + x.
            const DialogControl* box = Dialog_Item(*state, kCheck);
            int dark = 0;
            for (int y = box->rect.top; y < box->rect.bottom; ++y)
                for (int x = box->rect.left + 3; x < box->rect.left + 11; ++x)
                    if (pixels[static_cast<size_t>(y) * state->width + x] == 0) ++dark;
            return dark;
        };
        std::vector<DWORD> pixels;
        Dialog_Paint(*state, pixels);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(state->width) * static_cast<size_t>(state->height));
        const int unchecked = darkInBox(pixels);
        CheckDlgButton(d, kCheck, BST_CHECKED);
        // The buffer still holds the unchecked picture, so the dialog must be painted again before
        // counting.
        Dialog_Paint(*state, pixels);
        EXPECT_GT(darkInBox(pixels), unchecked + 10);
    };
    Run();
}

TEST(DialogFont, EveryPrintableCharacterButTheBlankHasPixels) {
    // The range is 0x21 to 0x7E. The last increment gives 127, which still fits a signed char, so
    // the loop ends.
    for (char c = '!'; c <= '~'; ++c) {
        int bits = 0;
        // A row is a bit mask with one bit for each pixel that is set.
        for (int r = 0; r < DIALOG_FONT_HEIGHT; ++r) bits += __builtin_popcount(DialogFont_Row(c, r));
        EXPECT_GT(bits, 0) << c;
    }
    for (int r = 0; r < DIALOG_FONT_HEIGHT; ++r) {
        EXPECT_EQ(DialogFont_Row(' ', r), 0);
        EXPECT_EQ(DialogFont_Row('\x7f', r), 0);
    }
}

}  // namespace
