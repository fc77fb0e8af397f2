// cGame as the menu's cMenuHost, for the menu's events: the profile list as the create and
// delete buttons change it, and the volume sliders.
#include "engine/core/cSoundManager.h"
#include "game/app/cGame.h"
#include "game/app/cProfile.h"

void cGame::AddProfile(cProfile* profile)
{
    if (profile != nullptr)
    {
        profiles.Add(profile);
    }
}

void cGame::RemoveProfile(const cString& fileName)
{
    cSearchable* entry = profiles.Find(fileName);
    if (entry == nullptr)
    {
        return;
    }
    profiles.Remove(entry);
    // The slots hold profiles of their own and the menu's buttons only names: nobody holds it.
    delete entry;
}

void cGame::ClearProfile(int slot)
{
    if (slot != 0 && slot != 1)
    {
        return;
    }
    delete profileSlots[slot];
    profileSlots[slot] = nullptr;
}

void cGame::SetSoundVolume(float volume)
{
    if (cSoundManager* sounds = GetSoundManager())
    {
        sounds->SetSoundVolume(volume);
    }
    else
    {
        effectsVolume = volume;
    }
}

void cGame::SetMusicVolume(float volume)
{
    if (cSoundManager* sounds = GetSoundManager())
    {
        sounds->SetMusicVolume(volume);
    }
    else
    {
        musicVolume = volume;
    }
}
