#pragma once
// Animation set descriptions: the text from which atfmake writes "atf" files.
//
// One command per line, words separated by blanks; '#' starts a comment.
//
//   track NAME SCENE [FLAGS...]   a track playing the LightWave scene SCENE
//                                 (a logical name, "Models\Waver.lws"); flags:
//       sceneflags=N              the scene's load flags (default 0)
//       noblend                   no cross-fade into this track
//       lights                    the scene's lights are made and switched
//                                 with the track
//       value=N                   a value kept with the track (default 0)
//       blend=SECONDS             the cross-fade time into it (default 0)
//   trigger TRACK NODE START END DEFINITION
//                                 DEFINITION fires at the node with index NODE
//                                 of TRACK's scene (items first, then bones)
//                                 from START to END seconds; TRACK is a track
//                                 name; NODE -1 keeps a trigger in the file
//                                 that the game skips. DEFINITION is the rest
//                                 of the line,
//                                 e.g. "&AnimCommonTriggerType_Sound_Sounds\Click.wav"
//
// Definitions are stored once each, in the order of their first use.
#include <string>
#include <vector>

#include "base/types.h"

struct AtfTrack {
    std::string name;
    std::string scene;
    u32 sceneFlags = 0;
    u32 trackFlags = 0;  // 1 no blending, 2 lights
    u32 value = 0;
    f32 blendTime = 0.0f;
};

struct AtfTrigger {
    u32 track;
    u32 definition;
    i32 node;
    f32 start;
    f32 end;
};

struct AtfSet {
    std::vector<AtfTrack> tracks;
    std::vector<std::string> definitions;
    std::vector<AtfTrigger> triggers;
};

// False with "line N: reason" in error.
bool AtfSet_Parse(const std::string& text, AtfSet* set, std::string* error);
// The file: track count, tracks, definitions, then 20-byte trigger records.
std::vector<u8> AtfSet_Encode(const AtfSet& set);
// The host path of the set's file in a game folder's data cache, for the
// logical name of the set ("Models\WaverANIM"); empty when it does not fit.
std::string AtfSet_OutputPath(const std::string& gameDir, const std::string& logicalName);
