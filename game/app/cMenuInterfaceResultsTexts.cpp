// The two text columns of the results and status pages: the player's progress on the status
// page; the battle's outcome, statistics and, for a challenge, the time and high scores on the
// results page.
#include <cstdint>

#include "engine/core/cInterpreter.h"
#include "engine/gui/cText.h"
#include "game/app/cBattleView.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/world/cLevel.h"
#include "source/base/FloatMath.h"

namespace
{
// Ranks run from 0 to 4, so 5 is both the number of table rows and the first value that means no
// place. It also sizes kPlaceTexts, and a rank must pass the test against it before it may index
// that array.
constexpr int kNotPlaced = 5;
const char* const kPlaceTexts[kNotPlaced] = {"GUI_1STPLACE", "GUI_2NDPLACE", "GUI_3RDPLACE", "GUI_4THPLACE",
                                             "GUI_5THPLACE"};

cString Text(const char* id)
{
    return cInterpreter::GetText(id);
}

cString Blanks(int count)
{
    cString blanks;
    for (int i = 0; i < count; ++i)
    {
        blanks += ' ';
    }
    return blanks;
}

// The cast makes the argument exactly the type that %lld expects, since int64_t is plain long on
// some platforms.
cString Number(int64_t value)
{
    return cString::Format("%lld", static_cast<long long>(value));
}

// Seconds as minutes, seconds and hundredths ("1:23.45"); the hundredths are truncated in
// single precision, as the clock counted them. A negative time from a damaged file shows 0.
cString FormatSurvivalTime(float seconds)
{
    // Worked example: 83.5 seconds give 8350 hundredths, so whole is 83 and the text reads
    // 1:23.50. The -2 pads seconds and hundredths to two digits. Minutes are not carried into
    // hours, so 3600 seconds read 60:00.00.
    int32_t hundredths = TruncateToInt(seconds * 100.0f);
    if (hundredths < 0)
    {
        hundredths = 0;
    }
    const int32_t whole = hundredths / 100;
    return cString::FromInt(whole / 60) + ":" + cString::FromInt(whole % 60, -2) + "." +
           cString::FromInt(hundredths % 100, -2);
}

// Drops the fraction, so that counters kept as profile properties can be shown as whole numbers.
// The profile must not be null.
int TruncatedProperty(cProfile* profile, const char* name)
{
    return TruncateToInt(profile->GetProperty(name));
}

// "w (#Cg w wins, #Cr l losses#Cb)" of a missions-played line.
cString PlayedCounts(int wins, int losses)
{
    // One operand is widened to 64 bits before the addition, so two large counters cannot overflow
    // the sum. The closing #Cb returns to the colour code with which both calling lines begin.
    return Number(int64_t(wins) + losses) + " (#Cg" + cString::FromInt(wins) + " " + Text("GUI_WINS") + ", #Cr" +
           cString::FromInt(losses) + " " + Text("GUI_LOSSES") + "#Cb)";
}
}  // namespace

// The profile must not be null, while a null host merely leaves the three mission counts at 0. The
// totals after the slashes are fixed in the text below, so they must be changed by hand when the
// number of missions or bugs changes.
cString cMenuInterface::BuildStatusLines(cProfile* profile) const
{
    // Unlocked missions by their level's type; a name with no level counts nowhere.
    int story = 0;
    int challenges = 0;
    int twoPlayer = 0;
    for (cSearchable* entry : profile->GetUnlockedLevels())
    {
        auto* level = host != nullptr ? static_cast<cLevel*>(host->GetLevels().Find(entry->GetName())) : nullptr;
        if (level == nullptr)
        {
            continue;
        }
        const eLevelType type = level->GetType();
        // These four types together make up the story count. A type that none of the three
        // branches names is left out of the page.
        if (type == eLevelType::kGather || type == eLevelType::kBattle || type == eLevelType::kDefense ||
            type == eLevelType::kRescue)
        {
            story++;
        }
        else if (type == eLevelType::kChallenge)
        {
            challenges++;
        }
        else if (type == eLevelType::kMultiBattle || type == eLevelType::kMultiRandom)
        {
            twoPlayer++;
        }
    }
    // Whole minutes first, split into hours further down: a PlayTime of 7500 gives 125 minutes,
    // shown as 2 hours and 5 minutes.
    int32_t minutes = TruncatedProperty(profile, "PlayTime") / 60;
    if (minutes < 0)
    {
        minutes = 0;
    }
    // The completed figure is the length of the whole completed list; unlike the story count
    // beside it, it is not sorted by level type.
    cString text = "#Cc" + Text("GUI_MISSIONSUNLOCKED") + ": " + cString::FromInt(story) + "/39  #Cg" +
                   cString::FromInt(profile->GetCompletedLevels().GetCount()) + " " + Text("GUI_COMPLETEDPERIOD");
    text += "\n#Cc" + Text("GUI_CHALLENGESUNLOCKED") + ": " + cString::FromInt(challenges) + "/5";
    text += "\n#Cc" + Text("GUI_2PLUNLOCKED") + ": " + cString::FromInt(twoPlayer) + "/18";
    text += "\n\n#Cy" + Text("GUI_BUGSUNLOCKED") + ": " + cString::FromInt(profile->GetUnlockedBugs().GetCount()) +
            "/20";
    text += "\n\n#Ca" + Text("GUI_TIMEPLAYED") + ": " + cString::FromInt(minutes / 60) + " " + Text("GUI_HOURS") +
            " " + cString::FromInt(minutes % 60) + " " + Text("GUI_MINUTES");
    text += "\n\n#Cb" + Text("GUI_MISSIONSPLAYED") + ": " +
            PlayedCounts(TruncatedProperty(profile, "TotalWins"), TruncatedProperty(profile, "TotalLosses"));
    text += "\n#Cb" + Text("GUI_2PLPLAYED") + ": " +
            PlayedCounts(TruncatedProperty(profile, "TotalWinsMulti"), TruncatedProperty(profile, "TotalLossesMulti"));
    return text;
}

// Returns with both strings untouched when there is no loaded battle to report on, so the caller's
// text then stays. Past that test the host must not be null, nor the profile when two players are
// shown.
void cMenuInterface::BuildResultsTexts(cProfile* profile, cString& left, cString& right)
{
    if (battle == nullptr || !battle->IsLevelLoaded() || !battle->HasBattleWorld())
    {
        return;
    }
    cText* leftColumn = GetText(kLeftColumn);
    cText* rightColumn = GetText(kRightColumn);
    const bool challenge = battle->GetLevelType() == eLevelType::kChallenge;
    cProfile* second = host->GetProfile(1);
    const bool twoPlayer = host->IsTwoPlayer();
    // If the second profile or either battle player is missing, a two-player game falls through to
    // the last branch and shows the level's win or lose text instead of the names.
    const bool bothPlayers =
        twoPlayer && second != nullptr && battle->HasBattlePlayer(0) && battle->HasBattlePlayer(1);
    int place = kNotPlaced;
    if (challenge)
    {
        const float defenseTime = battle->GetLevelNumber("DefenseTime");
        left = Text("GUI_SURVIVEDFOR") + " " + FormatSurvivalTime(defenseTime);
        // Must run before AppendHighScoreRows: it enters the time into the table whose rows are
        // read there, and the place it returns picks the row to highlight.
        place = TakeChallengePlace(defenseTime);
        if (place >= 0 && place < kNotPlaced)
        {
            left += " " + Text(kPlaceTexts[place]);
        }
        right = " ";
        leftColumn->FadeColors(0xCF4040FF, 0xCFC0C0FF, 0.0f);
        rightColumn->FadeColors(0xCFFFFF00, 0xCFFFFF80, 0.0f);
    }
    else if (bothPlayers)
    {
        SetTwoPlayerScore();
        const cString first = profile->GetStringProperty("PlayerName");
        const cString other = second->GetStringProperty("PlayerName");
        uint32_t leftTop = 0xCFFF8000;
        uint32_t rightTop = 0xCFFF8000;
        left = first;
        right = other;
        // Time ran out with both hives standing: names only, in orange.
        if (!(battle->GetHiveHealth(0) > 0.0f && battle->GetHiveHealth(1) > 0.0f))
        {
            const bool won = battle->IsMissionWon();
            left += " " + Text(won ? "GUI_WON" : "GUI_LOST");
            right += " " + Text(won ? "GUI_LOST" : "GUI_WON");
            leftTop = won ? 0xCF00FF00 : 0xCFFF0000;
            rightTop = won ? 0xCFFF0000 : 0xCF00FF00;
        }
        leftColumn->FadeColors(leftTop, 0xCFFFC080, 0.0f);
        rightColumn->FadeColors(rightTop, 0xCFFFC080, 0.0f);
    }
    else
    {
        const bool won = battle->IsMissionWon();
        left = cInterpreter::GetText(battle->GetLevelString(won ? "WinText" : "LoseText"));
        leftColumn->FadeColors(won ? 0xCF00FF00 : 0xCFFF0000, 0xCFFFC080, 0.0f);
    }
    left += "\n";
    if (challenge)
    {
        left += "\n#ca#Cy" + Blanks(39) + Text("GUI_HIGHSCORES") + ":";
        // Keeps the columns level. The left one has two line breaks by now, one before and one in
        // the heading, so the right one needs two as well for each time to stand beside its name.
        right += "\n\n";
        AppendHighScoreRows(place, left, right);
        return;
    }
    if (battle->HasBattlePlayer(0))
    {
        AppendBattleLines(0, "\n", left);
    }
    if (!twoPlayer)
    {
        right = cString();
    }
    else if (battle->HasBattlePlayer(1))
    {
        // Two breaks here against one for the left column, which already received a line break
        // above; the statistics of both sides thus start on the same line.
        AppendBattleLines(1, "\n\n", right);
    }
}

// Enters the time once per battle and remembers the rank under the battle's serial, so building
// the page again neither adds a second row nor changes the place shown.
int cMenuInterface::TakeChallengePlace(float defenseTime)
{
    // Page 9 comes back after a hero choice: the battle keeps the place it took.
    const int32_t serial = battle->GetBattleSerial();
    // Serial 0 never counts as already placed, so a battle without a serial is entered on each
    // call.
    if (serial != 0 && serial == placedSerial)
    {
        return placedRank;
    }
    const int place = host->AddHighScoreForProfile(defenseTime);
    placedSerial = serial;
    placedRank = place;
    // The configuration is written only when the time took one of the five rows.
    if (place >= 0 && place < kNotPlaced)
    {
        host->WriteConfig();
    }
    return place;
}

// Adds one line to each column per row, so names and times stay opposite each other. A place of
// kNotPlaced equals no row, and then none is highlighted.
void cMenuInterface::AppendHighScoreRows(int place, cString& left, cString& right) const
{
    const cString levelName = battle->GetCurrentLevelName();
    for (int row = 0; row < kNotPlaced; ++row)
    {
        // Declared inside the loop, so a row the host leaves unfilled shows an empty name and
        // 0:00.00, not the values of the row before.
        cString player;
        float score = 0.0f;
        host->GetHighScoreRow(levelName, row, player, score);
        const char* colour = row == place ? "#Cg" : "#Ca";
        right += cString("\n#ca") + colour + Blanks(10) + FormatSurvivalTime(score);
        left += cString("\n#ca") + colour + Blanks(25) + player;
    }
}

void cMenuInterface::AppendBattleLines(int side, const char* firstBreak, cString& text) const
{
    const int32_t collected = battle->GetCollectedNectar(side);
    // The nectar the player had to spend, less what is left.
    const int64_t spent = int64_t(TruncateToInt(battle->GetLevelNumber("InitialNectar"))) + collected -
                          battle->GetNectar(side);
    text += cString(firstBreak) + "#Cc" + Text("GUI_NECTARGATHERED") + ": " + cString::FromInt(collected);
    // Example: 100 to begin with, 250 gathered and 80 left give 270 spent. The sum is kept in 64
    // bits, hence Number instead of FromInt.
    text += "\n#Cc" + Text("GUI_NECTARSPENT") + ": " + Number(spent);
    text += "\n#Cy" + Text("GUI_BUGSCREATED") + ": " + cString::FromInt(battle->GetBugsCreated(side));
    text += "\n#Cr" + Text("GUI_BUGSLOST") + ": " + cString::FromInt(battle->GetBugsLost(side));
    text += "\n#Cg" + Text("GUI_BUGSDEFEATED") + ": " + cString::FromInt(battle->GetBugsDefeated(side));
}

// Shows the CurrentWinsMulti counters of the two profiles; if either profile is missing, the score
// text keeps what it had.
void cMenuInterface::SetTwoPlayerScore()
{
    cProfile* first = host->GetProfile(0);
    cProfile* second = host->GetProfile(1);
    if (first == nullptr || second == nullptr)
    {
        return;
    }
    GetText(kScoreText)->SetText("#Cb" + cString::FromInt(TruncatedProperty(first, "CurrentWinsMulti")) +
                                 "#Ca : #Cr" + cString::FromInt(TruncatedProperty(second, "CurrentWinsMulti")));
}
