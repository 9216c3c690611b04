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
#include "os/win32/dialog_fixture.h"

namespace {

using namespace dialog_fixture;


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
