// The session recorder: runs the game as the orx program does, with the
// keyboard played from a plan and, while player 1 races, from the line
// driver, and writes every key change as a key script that the orx program
// plays back (ORX_INPUT) to the same frames.
//
//   sessionrec PLAN KEYS [game options]
//
// PLAN is a key script whose lines may be interrupted by lines that say
// "after-race": the lines that follow it count their frames from the frame
// on which the next race's results come up (rounded up to a multiple of ten). The environment is that of the
// run that will play KEYS back (ORX_VIDEO, ORX_AUDIO, ORX_FIXED_DT,
// ORX_MAX_FRAMES); the recorder sets ORX_INPUT itself.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/resources.h"
#include "app/winmain.h"
#include "game/frontend/startup.h"
#include "game/race/truckmain.h"
#include "game/sessions/recorder/linedriver.h"
#include "os/dinput/keymap.h"
#include "os/dinput/script.h"
#include "os/win32/window.h"

namespace {

constexpr const char* kAfterRace = "after-race";
// The plan goes on after a race from a frame on a multiple of this, so that
// frames captured every ten show the same moments after every race.
constexpr u32 kAlign = 10;

struct PlanLine {
    bool afterRace = false;
    u32 frame = 0;        // key lines: the frame, counted from the section's start
    std::string key;      // as the plan names it
    u8 code = 0;
    bool down = false;
    std::string comment;  // with its '#', or the whole line for a comment line
};

struct Recorder {
    std::vector<PlanLine> plan;
    size_t next = 0;           // the first plan line not yet played
    u32 base = 0;              // the frame the current section counts from
    bool waiting = false;      // for the results of the race
    u32 lastExit = EXIT_RACING;
    bool started = false;
    i64 frame = -1;            // the frame last decided
    u8 planKeys[256] = {};
    u8 keys[256] = {};         // what the game reads this frame
    std::string names[256];
    std::ostringstream out;
};

Recorder g_rec;

bool ReadPlan(const char* path) {
    std::ifstream in(path);
    if (!in) return false;
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        PlanLine line;
        const size_t hash = text.find('#');
        if (hash != std::string::npos) line.comment = text.substr(hash);
        std::istringstream fields(text.substr(0, hash));
        std::string first, device, value;
        if (!(fields >> first)) {
            if (!line.comment.empty()) g_rec.plan.push_back(line);
            continue;
        }
        if (first == kAfterRace) {
            line.afterRace = true;
            g_rec.plan.push_back(line);
            continue;
        }
        const int code = (fields >> device >> line.key >> value) ? Key_ScanCodeFromName(line.key.c_str()) : -1;
        if (device != "keyboard" || code <= 0 || (value != "0" && value != "1")) {
            std::fprintf(stderr, "%s:%d: not a keyboard line: %s\n", path, number, text.c_str());
            return false;
        }
        line.frame = static_cast<u32>(std::stoul(first));
        line.code = static_cast<u8>(code);
        line.down = value == "1";
        g_rec.plan.push_back(line);
    }
    return true;
}

// The plan's lines due by this frame; an "after-race" line holds the rest
// back until the race's results come up.
void PlayPlan(u32 frame) {
    const TruckMainState* race = TruckMain_GetState();
    const u32 exit = race ? race->exitStep : EXIT_RACING;
    if (g_rec.waiting && g_rec.lastExit == EXIT_RACING && exit == EXIT_RESULTS) {
        g_rec.waiting = false;
        g_rec.base = (frame + kAlign - 1) / kAlign * kAlign;
        std::fprintf(stderr, "sessionrec: results at frame %u, the plan goes on from %u\n", frame, g_rec.base);
        g_rec.out << "# " << kAfterRace << ": the results come up at frame " << frame << ", the keys below count from "
                  << g_rec.base << "\n";
    }
    g_rec.lastExit = exit;
    while (!g_rec.waiting && g_rec.next < g_rec.plan.size()) {
        const PlanLine& line = g_rec.plan[g_rec.next];
        if (line.afterRace) {
            g_rec.waiting = true;
        } else if (line.key.empty()) {
            g_rec.out << line.comment << "\n";
        } else if (g_rec.base + line.frame <= frame) {
            g_rec.planKeys[line.code] = line.down;
            g_rec.names[line.code] = line.key;
        } else {
            break;
        }
        ++g_rec.next;
    }
}

// The comment of the plan line that set the key on this frame, if any.
std::string CommentFor(u8 code, u32 frame) {
    for (size_t i = g_rec.next; i-- > 0;) {
        const PlanLine& line = g_rec.plan[i];
        if (line.afterRace) break;
        if (!line.key.empty() && line.code == code && g_rec.base + line.frame == frame) return line.comment;
    }
    return "";
}

void Step(u32 frame) {
    PlayPlan(frame);
    DriverKeys driver;
    const bool racing = LineDriver_Decide(&driver);
    if (racing != g_rec.started)
        std::fprintf(stderr, "sessionrec: player 1 %s at frame %u\n", racing ? "drives" : "stops", frame);
    g_rec.started = racing;
    u8 now[256];
    for (u32 k = 0; k < 256; ++k) now[k] = g_rec.planKeys[k];
    const struct {
        bool held;
        const char* name;
    } driven[] = {{driver.accelerate, "RETURN"},
                   {driver.brake, "RSHIFT"},
                   {driver.left, "LEFT"},
                   {driver.right, "RIGHT"}};
    for (const auto& d : driven) {
        const u8 code = static_cast<u8>(Key_ScanCodeFromName(d.name));
        if (d.held) now[code] = 1;
        if (g_rec.names[code].empty()) g_rec.names[code] = d.name;
    }
    for (u32 k = 0; k < 256; ++k) {
        if (now[k] == g_rec.keys[k]) continue;
        g_rec.keys[k] = now[k];
        const std::string comment = CommentFor(static_cast<u8>(k), frame);
        g_rec.out << frame << " keyboard " << g_rec.names[k] << " " << int(now[k]) << (comment.empty() ? "" : "  ")
                  << comment << "\n";
    }
}

}  // namespace

// The keyboard as the scripted source would give it: the plan's keys and
// the driver's, decided once a frame.
extern "C" void __real__Z19Source_ReadKeyboardPh(u8* keys);
extern "C" void __wrap__Z19Source_ReadKeyboardPh(u8* keys) {
    __real__Z19Source_ReadKeyboardPh(keys);
    const u32 frame = Script_GetFrame();
    if (frame != g_rec.frame) {
        g_rec.frame = frame;
        Step(frame);
    }
    for (u32 k = 0; k < 256; ++k) keys[k] = g_rec.keys[k] ? 0x80 : 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sessionrec PLAN KEYS [game options]\n");
        return 2;
    }
    if (!ReadPlan(argv[1])) {
        std::fprintf(stderr, "sessionrec: cannot read the plan %s\n", argv[1]);
        return 2;
    }
    // An empty script: the devices are those of a scripted run.
    setenv("ORX_INPUT", "/dev/null", 1);
    std::string commandLine;
    for (int i = 3; i < argc; ++i) commandLine += std::string(i > 3 ? " " : "") + argv[i];
    App_SetGame({Game_CreateStartupProcess, Movies_LoadList});
    const int status = WinMain(Os_ModuleInstance(App_GetResources()), nullptr, commandLine.data(), SW_SHOWNORMAL);
    std::ofstream keys(argv[2]);
    keys << g_rec.out.str();
    if (!keys) {
        std::fprintf(stderr, "sessionrec: cannot write %s\n", argv[2]);
        return 2;
    }
    return status;
}
