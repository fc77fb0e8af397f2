#pragma once
// The HUD fixture with a level that has not decided anything yet (timer 100 s, an enemy hive of 10,
// a nectar goal out of reach, full hives) and a language table that also holds the result,
// duel and medal texts, so each outcome is told apart by its words.
//
//   class cMyTest : public cMissionTest {};
//   TEST_F(cMyTest, ...) { EnterBattle("defense"); SetTimer(0.0f); Frame(); }
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "tests/game/world/HudTestSupport.h"

class cMissionTest : public cHudTest
{
protected:
    cMissionTest()
    {
        WriteMissionLanguage();
        interpreter->LoadLanguage();
        context.playerNames[0] = "Kay";
        context.playerNames[1] = "Moe";
        Offer({{"ant", 5, 10, 1}});
    }

    // The level of that Type undecided; the world begun; frames until the battle state.
    void EnterBattle(const char* type, bool twoPlayer = false)
    {
        context.levelType = type;
        level.SetStringProperty("Type", type);
        Undecided();
        MakePlayers(twoPlayer);
        for (cePlayer* player : players)
        {
            if (player != nullptr)
            {
                player->SetHiveHealth(10.0f);
            }
        }
        Start();
        RunUntilState(cGameInterface::kScreenBattle, 10.0f);
        ASSERT_EQ(hud->GetScreenState(), cGameInterface::kScreenBattle);
    }
    void Undecided()
    {
        SetTimer(100.0f);
        level.SetProperty("EnemyBaseSize", 10.0f);
        level.SetProperty("Save_CurrentEnemyHP", 10.0f);
        level.SetProperty("GoalNectar", 1000.0f);
    }
    // The live mission timer (the property adds half a second when set).
    void SetTimer(float seconds) { level.SetProperty("DefenseTime", seconds - 0.5f); }

    static std::string Text(const char* id) { return cInterpreter::GetText(id).GetText(); }
    std::string Result() const { return hud->GetResultText()->GetText().GetText(); }
    int Count(const std::string& sound) const
    {
        int count = 0;
        for (const std::string& played : PlayedSounds())
        {
            count += played.rfind(sound + " ", 0) == 0 ? 1 : 0;
        }
        return count;
    }

private:
    void WriteMissionLanguage()
    {
        std::vector<std::pair<std::string, std::string>> texts = {
            {"GUI_START", "Start"},
            {"GUI_VICTORY", "Victory"},
            {"GUI_DEFEAT", "Defeat"},
            {"GUI_MISSIONCOMPLETE", "Complete"},
            {"GUI_ENEMYDESTROYED", "Destroyed"},
            {"GUI_SURVIVED", "Survived"},
            {"GUI_TIMEUP", "Time up"},
            {"GUI_PLDESTROYED", "Hive lost"},
            {"GUI_SYWINS", "wins"},
            {"LEVEL_NAME", "Meadow"},
            {"LEVEL_GOAL", "Hold out"},
        };
        for (int i = 1; i <= 10; ++i)
        {
            const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
            texts.emplace_back("MEDAL_NAME_" + number, "Medal " + number);
            texts.emplace_back("MEDAL_CAUSE_" + number, "Cause " + number);
        }
        std::vector<char> bytes;
        for (const auto& [id, text] : texts)
        {
            bytes.insert(bytes.end(), id.begin(), id.end());
            bytes.push_back(0);
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
        std::ofstream out(folder / "Data/Scripts/lang0.qln", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
};
