// Entry point of the program: the game's hooks handed to the application
// frame, and the command line as one text, with the arguments that hold
// blanks in quotes, handed to WinMain.
#include <string>

#include "app/game.h"
#include "app/resources.h"
#include "app/winmain.h"
#include "game/frontend/startup.h"
#include "os/win32/path.h"
#include "os/win32/window.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!commandLine.empty()) commandLine += ' ';
        if (argument.empty() || argument.find_first_of(" \t") != std::string::npos) {
            commandLine += '"' + argument + '"';
        } else {
            commandLine += argument;
        }
    }
    // Every file the game opens lies in its own folder, the one it runs in.
    Os_ConfinePaths(true);
    App_SetGame({Game_CreateStartupProcess, Movies_LoadList});
    return WinMain(Os_ModuleInstance(App_GetResources()), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
