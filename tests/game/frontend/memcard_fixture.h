#pragma once
// The memory-card screens over a temporary game folder: the slot names of a
// small text table, four cups and six entries, a disk with room to spare
// unless the test says otherwise, and scripted keys for pad 0.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/appframe.h"
#include "app/process.h"
#include "datafolder_fixture.h"
#include "engine/core/text.h"
#include "engine/platform/input.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/memcard.h"
#include "game/frontend/memcard_internal.h"
#include "game/frontend/padmap.h"
#include "os/dinput/script_fixture.h"

class MemCardTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        std::string texts;
        for (int n = 1; n <= 8; ++n) texts += "LS_MEMCARD_FILENAME" + std::to_string(n) + "=Save" + std::to_string(n) + "\n";
        RawFile("language/english.txt", texts);
        Text_Init();
        ASSERT_EQ(Text_Load("language", 1), 1u);
        GameState().data.cupCount = 4;
        GameState().data.engineCount = 3;
        Context().entryCount = 6;
        Process_Init();
        MemCardUI_Init();
    }
    void TearDown() override {
        MemCard_SetFreeSpaceSource(nullptr);
        MemCardUI_Shutdown();
        Input_Shutdown();
        script_.reset();
        Text_Shutdown();
        DataFolderTest::TearDown();
    }

    static MemCardUI& Ui() { return MemCardUI_State(); }

    // Key presses: each key is down on its frame (counted from 1) and up on
    // the next. A frame's input update reads the script's state before it
    // moves on, so the script's frames count from 0.
    void Keys(const std::vector<std::pair<int, const char*>>& presses) {
        std::string script;
        for (const auto& [frame, key] : presses) {
            script += std::to_string(frame - 1) + " keyboard " + key + " 1\n";
            script += std::to_string(frame) + " keyboard " + key + " 0\n";
        }
        script_ = std::make_unique<ScriptedInput>(script);
        App_GetRecord()->window = reinterpret_cast<HWND>(0x1000);  // any window will do for the input layer
        Input_Init();
        PadMap_Init();
    }

    // Sets the mode and starts its process as the process manager would.
    void Start(i32 mode) {
        MemCardUI_SetMode(mode);
        process_ = MemCardUI_Run();
        ASSERT_NE(process_, nullptr);
        process_->init(process_);
        process_->init = nullptr;
    }
    // One frame of input and of the process; false once it has ended.
    bool Frame() {
        Input_UpdateDevices(kDt);
        ++frame_;
        if (!process_) return false;
        if (process_->update(process_, kDt)) return true;
        process_->end(process_);
        process_ = nullptr;
        return false;
    }
    // Frames up to and including frame n of the script.
    void RunTo(int n) {
        while (frame_ < n) Frame();
    }

    // The record file of card A's slot (1..8), and its bytes.
    static std::filesystem::path SlotFile(int slot) {
        const std::string name = "ASave" + std::to_string(slot);
        for (const auto& entry : std::filesystem::recursive_directory_iterator("SaveGame")) {
            if (entry.path().filename() == name) return entry.path();
        }
        return {};
    }
    static std::vector<u8> ReadSlot(int slot) {
        std::ifstream file(SlotFile(slot), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    static void WriteSlot(int slot, const std::vector<u8>& bytes) {
        std::ofstream(SlotFile(slot), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    }

    static constexpr f32 kDt = 0.05f;
    std::unique_ptr<ScriptedInput> script_;
    Process* process_ = nullptr;
    int frame_ = 0;
};

// A disk with 500 bytes free: too little for a new save.
inline u32 SmallDisk() { return 500; }
