/*
 * Finds a streamed sound's file by name and loads it; the play, pause, release and volume calls
 * pass straight on to the sound module.
 */
#include "engine/platform/streamsound.h"

#include <initializer_list>

#include "engine/core/streamsfolder.h"
#include "engine/platform/sound.h"

Sound* StreamSound_Load(const char* name, u32 looping) {
    char path[260];
    for (u32 parent = 0; parent < 2; ++parent) {
        for (const char* extension : {"dwf", "wav"}) {
            if (Streams_FindFile(path, sizeof path, name, extension, parent)) {
                // The first file found settles the result: should it fail to load, no other
                // extension or folder is tried.
                return Sound_Load(path, SOUND_LOAD_STREAMED | (looping ? SOUND_LOAD_LOOPING : 0u));
            }
        }
    }
    return nullptr;
}

void StreamSound_Play(Sound* sound) { Sound_Start(sound, 0); }

void StreamSound_Pause(Sound* sound, u32 pause) { Sound_Pause(sound, pause); }

void StreamSound_Release(Sound* sound) { Sound_Release(sound); }

void StreamSound_SetVolume(Sound* sound, f32 volume) { Sound_SetVolume(sound, volume); }
