// The application's configuration file, its high-score tables and its profile
// slots: the part of cGame that the configuration script reaches while it runs
// before InitApplication, so nothing here needs the world, the menu or the
// sound manager.
#include <cmath>

#include "engine/core/cCommandArg.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cSoundManager.h"
#include "engine/platform/cCursor.h"
#include "game/app/cGame.h"
#include "game/app/cProfile.h"
#include "game/entities/GameNames.h"
#include "game/world/cLevel.h"

namespace
{
constexpr const char* kConfigFile = "config.qsc";

// A volume from a profile: NaN gives the fallback, the rest is kept within 0..1.
float SaneVolume(float volume, float fallback)
{
    if (std::isnan(volume))
    {
        return fallback;
    }
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

// A player name is written between double quotes on one line.
bool IsQuotable(const cString& text)
{
    for (const char* c = text.GetText(); *c != '\0'; ++c)
    {
        if (*c == '"' || static_cast<unsigned char>(*c) < 0x20)
        {
            return false;
        }
    }
    return true;
}
}  // namespace

cGame::cHighScores::cHighScores()
{
    for (cString& player : players)
    {
        player = kNoPlayer;
    }
}

int cGame::cHighScores::RankOf(float score) const
{
    int rank = 0;
    while (rank < kRows && scores[rank] >= score)
    {
        rank++;
    }
    return rank;
}

int cGame::cHighScores::Add(const cString& player, float score)
{
    int rank = RankOf(score);
    if (rank == kRows)
    {
        return rank;
    }
    for (int row = kRows - 1; row > rank; --row)
    {
        players[row] = players[row - 1];
        scores[row] = scores[row - 1];
    }
    players[rank] = player;
    scores[rank] = score;
    return rank;
}

int cGame::AddHighScore(const cString& levelName, const cString& player, float score)
{
    // Mended: the level name is written unquoted and the player name quoted, so
    // either could break the file's lines.
    if (!CheckGameName(levelName, eGameName::kFolders, "level", this))
    {
        return cHighScores::kRows;
    }
    if (!IsQuotable(player))
    {
        Log("Cannot add high score for player '" + player + "'. Name not allowed.", 2);
        return cHighScores::kRows;
    }
    auto* table = static_cast<cHighScores*>(highScores.Find(levelName));
    if (table == nullptr)
    {
        table = QNEW cHighScores();
        table->SetName(levelName);
        highScores.Add(table);
    }
    // Mended: a NaN or negative score would sort wrongly and read back otherwise.
    if (!std::isfinite(score) || score < 0.0f)
    {
        Log("Cannot add high score " + cString::FromFloat(score, 1, 3) + " for level '" + levelName +
                "'. Score not allowed.",
            2);
        return cHighScores::kRows;
    }
    // Kept as the file writes it, to three decimals: a score below what it shows would place
    // otherwise when the file is read back (one under 0.0005 not at all).
    const cString written = cString::FromFloat(score, 1, 3);
    return table->Add(player, cCommandArg::ReadFloat(written.GetText(), written.GetLength()));
}

int cGame::AddHighScoreForProfile(float score)
{
    cProfile* profile = GetProfile(0);
    if (level == nullptr || profile == nullptr)
    {
        Log("Cannot add high score. No level or no profile.", 2);
        return cHighScores::kRows;
    }
    // The loaded level's name: the current level object keeps its module name.
    return AddHighScore(level->GetLevelName(), profile->GetStringProperty("PlayerName"), score);
}

void cGame::CurrentVolumes(float& effects, float& music) const
{
    // Mended: without a device the manager still reads back the volumes last
    // set, so the player is never muted for good by a missing device.
    if (cSoundManager* sound = GetSoundManager())
    {
        effects = sound->GetSoundVolume();
        music = sound->GetMusicVolume();
        return;
    }
    effects = effectsVolume;
    music = musicVolume;
}

cString cGame::BuildConfigText() const
{
    cString out = "screensize " + cString::FromInt(width) + " " + cString::FromInt(height) + "\r\n";
    out += windowed ? "fullscreen 0\r\n" : "fullscreen 1\r\n";
    out += customCursors ? "customcursors 1\r\n" : "customcursors 0\r\n";
    for (const cSearchable* entry : highScores)
    {
        const auto* table = static_cast<const cHighScores*>(entry);
        for (int rank = 0; rank < cHighScores::kRows; ++rank)
        {
            out += "HighScore " + table->GetName() + " \"" + table->GetPlayer(rank) + "\" " +
                   cString::FromFloat(table->GetScore(rank), 1, 3) + "\r\n";
        }
    }
    float effects = 0.0f;
    float music = 0.0f;
    CurrentVolumes(effects, music);
    out += "SFXVolume " + cString::FromFloat(effects, 1, 2) + "\r\n";
    out += "MusicVolume " + cString::FromFloat(music, 1, 2) + "\r\n";
    if (profileSlots[0] != nullptr)
    {
        out += "LastProfile " + profileSlots[0]->GetFileName() + "\r\n";
    }
    return out;
}

bool cGame::WriteConfig()
{
    cFileSystem* fileSystem = GetFileSystem();
    bool written = false;
    if (fileSystem != nullptr)
    {
        cString text = BuildConfigText();
        written = fileSystem->Rewrite(cString(kConfigScript) + ".qsc", text.GetText(), text.GetLength());
    }
    if (!written)
    {
        Log(cString("Cannot save configuration '") + kConfigFile + "'. The file was not written.", 3);
    }
    cProfile* profile = profileSlots[0];
    if (profile == nullptr)
    {
        return written;
    }
    float effects = 0.0f;
    float music = 0.0f;
    CurrentVolumes(effects, music);
    profile->SetProperty("SFXVolume", effects);
    profile->SetProperty("MusicVolume", music);
    profile->SetProperty("CustomCursors", customCursors ? 1.0f : 0.0f);
    bool saved = profile->SaveFile(profile->IsMissionInProgress());
    return written && saved;
}

void cGame::SetProfile(int slot, const cString& name)
{
    if (slot != 0 && slot != 1)
    {
        Log("Cannot set profile" + cString::FromInt(slot, 1) + ". No such slot.", 2);
        return;
    }
    if (!CheckGameName(name, eGameName::kFile, "profile", this))
    {
        return;
    }
    Log("Setting profile" + cString::FromInt(slot, 1) + " to '" + name + "'.", 0);
    delete profileSlots[slot];
    profileSlots[slot] = QNEW cProfile();
    profileSlots[slot]->Load(name);
    if (slot == 0)
    {
        ApplyProfileSettings(*profileSlots[0]);
    }
    WriteConfig();
}

void cGame::ApplyProfileSettings(cProfile& profile)
{
    // Mended: a damaged file's volume would reach the mixer as it is.
    float effects = SaneVolume(profile.GetProperty("SFXVolume"), 1.0f);
    float music = SaneVolume(profile.GetProperty("MusicVolume"), 0.8f);
    if (cSoundManager* sound = GetSoundManager())
    {
        sound->SetSoundVolume(effects);
        sound->SetMusicVolume(music);
    }
    else
    {
        // Taken up by the sound manager when it is made.
        effectsVolume = effects;
        musicVolume = music;
    }
    bool wanted = profile.GetProperty("CustomCursors") != 0.0f;
    if (!wanted && customCursors)
    {
        customCursors = false;
        while (cCursor::GetDisplayCount() < 0)
        {
            cCursor::ShowCursor(true);
        }
    }
    else if (wanted && !customCursors)
    {
        customCursors = true;
        while (cCursor::GetDisplayCount() >= 0)
        {
            cCursor::ShowCursor(false);
        }
    }
}
