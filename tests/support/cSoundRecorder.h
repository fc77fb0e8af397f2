#pragma once
// Records the game's sounds instead of playing them (the installed cGameSoundSink of
// game/entities/GameSound.h) while it lives; no GoogleTest inside, so benchmarks may use it.
//
//   cSoundRecorder sounds;
//   ... GameSound::PlayAt("sfx/danger_01", 0.8f, 500.0f, 1.0f) ...
//   EXPECT_EQ(sounds.Count("sfx/danger_01"), 1);
#include <string>
#include <vector>

#include "game/entities/GameSound.h"

class cSoundRecorder : public cGameSoundSink
{
public:
    struct cPlayed
    {
        std::string name;
        float volume;
        float pan;
        float pitch;
    };

    void PlaySound(const cString& name, float volume, float pan, float pitch) override
    {
        played.push_back({name.GetText(), volume, pan, pitch});
    }

    int Count(const std::string& name) const
    {
        int count = 0;
        for (const cPlayed& sound : played)
        {
            count += sound.name == name ? 1 : 0;
        }
        return count;
    }
    // The last sound of that name, or null.
    const cPlayed* Last(const std::string& name) const
    {
        for (auto it = played.rbegin(); it != played.rend(); ++it)
        {
            if (it->name == name)
            {
                return &*it;
            }
        }
        return nullptr;
    }

    std::vector<cPlayed> played;  // in playing order
};
