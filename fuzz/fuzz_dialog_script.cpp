// Scripted dialog answers (ORX_DIALOG) from arbitrary bytes, run against a
// dialog of every kind of control: each line is read or reported, and the
// dialog ends through a scripted button or its default one.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "os/win32/dialog.h"

namespace {

enum : WORD { kCheck = 10, kRadioA = 11, kRadioB = 12, kList = 13, kDisabled = 14, kGo = 15 };

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const DialogItemTemplate kItems[] = {
    {"BUTTON", "Check", kCheck, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 5, 80, 10},
    {"BUTTON", "Radio A", kRadioA, kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 20, 80, 10},
    {"BUTTON", "Radio B", kRadioB, kChild | BS_AUTORADIOBUTTON, 5, 32, 80, 10},
    {"COMBOBOX", "", kList, kChild | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 5, 46, 100, 60},
    {"BUTTON", "Off", kDisabled, kChild | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 5, 120, 40, 14},
    {"BUTTON", "&Go", kGo, kChild | WS_TABSTOP | BS_PUSHBUTTON, 50, 120, 40, 14},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 95, 120, 40, 14},
    {"STATIC", "A label", static_cast<WORD>(IDC_STATIC), kChild | SS_LEFT, 110, 5, 60, 20},
};
const DialogTemplate kTemplate = {"Fuzz", WS_POPUP | WS_CAPTION, "MS Sans Serif", 8, 180, 140, kItems,
                                  static_cast<int>(sizeof(kItems) / sizeof(kItems[0]))};
const DialogResource kDialogs[] = {{7, &kTemplate}};
const ModuleResources kResources = {kDialogs, 1, nullptr, 0};

INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        for (const char* item : {"alpha", "beta", "gamma"})
            SendDlgItemMessageA(dialog, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageA(dialog, kList, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == kGo) EndDialog(dialog, LOWORD(wParam));
    return TRUE;
}

}  // namespace

// The lines the script reports would drown the fuzzer's own: the target's
// standard error is closed (the fuzzer keeps its own).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static char closeErrors[] = "-close_fd_mask=2";
    arguments.insert(arguments.begin() + 1, closeErrors);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    setenv("ORX_VIDEO", "offscreen", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The script is read again only when the variable names another file.
    static int run = 0;
    const std::string path = "/tmp/orx-fuzz-dialog-" + std::to_string(getpid()) + "-" + std::to_string(run++ % 2);
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    setenv("ORX_DIALOG", path.c_str(), 1);
    DialogBoxParamA(Os_ModuleInstance(&kResources), MAKEINTRESOURCEA(7), nullptr, Proc, 0);
    return 0;
}
