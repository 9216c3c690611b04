#pragma once
// The sample animation set of the waving arm (a skinned column of two bones
// with a looping "Wave" track and a one-shot "Bow" track) in a game folder
// of its own, so every cache starts empty, with the modules that animation
// sets use: sound on the null output with the clock standing still, meshes
// with the skin and hierarchical-animation plug-ins, scenes and sprites.
#include <filesystem>
#include <string>

#include "engine/draw/drawfixture.h"
#include "engine/scene/animinstance.h"

class AnimSet : public DrawTest {
protected:
    void AttachPlugins() override;
    void SetUp() override;
    void TearDown() override;

    static std::string ReadText(const std::string& path);
    // A set description compiled into the current game folder's data cache.
    static bool WriteSet(const std::string& logicalName, const std::string& description);
    AnimInstance* LoadWaver();

    std::filesystem::path folder;
    FrameNode* root = nullptr;
};
