/*
 * Holds one level's settings and running state, filled by running a script whose lines set
 * properties or arrive as commands. Load resets everything a script builds up, runs the level's
 * script or a saved game's, then settles what depends on which of the two it was. Properties and
 * live fields are kept in step by a pair of methods: CommitProperty copies a set value into its
 * field, and UpdateProperty copies a running value back. Waves, hints, script waits and light are
 * changed by commands, and random draws share one generator whose state a saved game can restore.
 */
#include "game/world/cLevel.h"

#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "game/entities/GameNames.h"
#include "game/entities/cGameContext.h"
#include "source/base/FloatMath.h"

namespace
{
// Registered in this order: sendenemy (8) before sendplayer (7).
constexpr cInterpreter::cPrototype kLevelCommands[] = {
    {cLevel::kUnlockLevel, "UnlockLevel null"},
    {cLevel::kBugSetup, "BugSetup 0 null 0"},
    {cLevel::kScript, "Script null"},
    {cLevel::kSetLanes, "SetLanes 0 0"},
    {cLevel::kWait, "wait 1"},
    {cLevel::kWaitUntilNectar, "waituntilnectar 1"},
    {cLevel::kWaitUntilInteraction, "waituntilinteraction"},
    {cLevel::kSendEnemy, "sendenemy ant 0 null 6"},
    {cLevel::kSendPlayer, "sendplayer ant 0 null 6"},
    {cLevel::kSetFlow, "setflow"},
    {cLevel::kAddHint, "addhint null null"},
    {cLevel::kRemoveHint, "removehint null"},
    {cLevel::kSetHintFreq, "sethintfreq 20"},
    {cLevel::kMenuMode, "menumode 1"},
    {cLevel::kSetLight, "setlight 0 ff000000 80808080 ffffffff 1 60 0 30 0"},
    {cLevel::kSaveWaveTimers, "Save_WaveTimers 0 0 0 0"},
    {cLevel::kSaveRandom, "Save_Random 0"},
    {cLevel::kSaveHint, "Save_Hint 0 null"},
    {cLevel::kSaveMedalPopup, "Save_MedalPopup -1 0"},
};

// The word that stands for an absent name in commands; AddHint and Save_Hint treat it as no hint.
constexpr const char* kNoName = "null";
constexpr int kSaveBugSlots = 8;
}  // namespace

cLevel::cLevel()
{
    SetTag("LEVEL");
    SetName("Level");
    RegisterLevelProperties();
    cInterpreter* interpreter = cInterpreter::Get();
    // The commands are registered under the tag, so a second level finds them there and does not
    // add them twice. The tag must therefore be set first.
    if (interpreter != nullptr && !interpreter->HasCommands(GetTag()))
    {
        interpreter->AddCommands(this, kLevelCommands);
    }
    // A starting seed from the clock; a Save_Random line replaces it when a saved game is read.
    random.state = cQorrin::GetTickCount();
}

cLevel::~cLevel()
{
    Reset();
}

// Sets up the names, ids and defaults that level scripts and saved games use. The order matters
// beyond looks: lines are read back in the order saved, and Save_CurrentEnemyHP has to come after
// EnemyBaseSize because both set enemyBase.
void cLevel::RegisterLevelProperties()
{
    // In the order the level's saved lines list them; every one saves with priority 0.
    RegisterStringProperty("World", kPropertyWorld, "", 0);
    RegisterStringProperty("NameText", kPropertyNameText, "", 0);
    RegisterStringProperty("Objective", kPropertyObjective, "", 0);
    RegisterProperty("IsReversed", kPropertyIsReversed, 0.0f, 0);
    RegisterProperty("MapX", kPropertyMapX, 0.0f, 0);
    RegisterProperty("MapY", kPropertyMapY, 0.0f, 0);
    RegisterStringProperty("Type", kPropertyType, "", 0);
    RegisterProperty("GoalNectar", kPropertyGoalNectar, 0.0f, 0);
    RegisterStringProperty("RescueBug", kPropertyRescueBug, "", 0);
    RegisterProperty("DefenseTime", kPropertyDefenseTime, 0.0f, 0);
    RegisterProperty("PlayerBaseSize", kPropertyPlayerBaseSize, 0.0f, 0);
    RegisterProperty("EnemyBaseSize", kPropertyEnemyBaseSize, 0.0f, 0);
    RegisterProperty("InitialNectar", kPropertyInitialNectar, 0.0f, 0);
    RegisterProperty("NectarOnPaths", kPropertyNectarOnPaths, 0.0f, 0);
    RegisterProperty("AirDefenseLevel", kPropertyAirDefenseLevel, 1.0f, 0);
    RegisterProperty("TravelDistance", kPropertyTravelDistance, 15.0f, 0);
    RegisterStringProperty("ObjectiveHint", kPropertyObjectiveHint, "", 0);
    RegisterStringProperty("Description", kPropertyDescription, "", 0);
    RegisterStringProperty("WinText", kPropertyWinText, "", 0);
    RegisterStringProperty("LoseText", kPropertyLoseText, "", 0);
    RegisterStringProperty("Music", kPropertyMusic, "", 0);
    RegisterStringProperty("OriginalName", kPropertyOriginalName, "", 0);
    // Looked up once, after registration, so that later reads need no search by name.
    nameTextProperty = FindProperty("NameText");
    objectiveProperty = FindProperty("Objective");
    goalNectarProperty = FindProperty("GoalNectar");
    enemyBaseSizeProperty = FindProperty("EnemyBaseSize");
    constexpr cString::cLiteral numbers[] = {
        "Save_CurrentEnemyHP",      "Save_PlayerNectar",         "Save_PlayerEssence", "Save_PlayerHP",
        "Save_TotalGatheredNectar", "Save_TotalBattlesWon",      "Save_AirBattlesWon", "Save_Bombed",
        "Save_WinsInRow",           "Save_ReachedWithoutBattle", "Save_BugsCreated",   "Save_BugsLost"};
    // The ids are handed out by counting up from the first, so this list must stay in the same
    // order as the property ids; a name inserted in the middle alone would shift all those after
    // it.
    int id = kPropertySaveCurrentEnemyHP;
    for (const cString::cLiteral& propertyName : numbers)
    {
        RegisterProperty(propertyName, id++, 0.0f, 0);
    }
    for (int slot = 0; slot < kSaveBugSlots; slot++)
    {
        // The slot is added to the first id, so the ids from kPropertySaveBug0 on must be
        // kSaveBugSlots in a row; the same holds for the times below.
        RegisterStringProperty("Save_Bug" + cString::FromInt(slot, 1), kPropertySaveBug0 + slot, "", 0);
    }
    for (int slot = 0; slot < kSaveBugSlots; slot++)
    {
        RegisterProperty("Save_BugTime" + cString::FromInt(slot, 1), kPropertySaveBugTime0 + slot, 0.0f, 0);
    }
    RegisterProperty("Save_MedalState", kPropertySaveMedalState, 0.0f, 0);
    // Ten medal states, all 0.
    FindProperty("Save_MedalState")->SetValue(kMedalCount - 1, 0.0f);
}

// Runs one script line. Setup commands add to lists or fields at once, while the wait commands
// only record a state and a value for the script to be held by. Ids not listed go to cModule.
void cLevel::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kUnlockLevel:
        prerequisites.push_back(command.GetArg(0).GetText());
        break;
    case kBugSetup:
        if (cWaveSetup* wave = WaveForSetup(command.GetArg(0), "set up"))
        {
            wave->AddEntry(command.GetArg(1).GetText(), command.GetArg(2).GetFloat());
        }
        break;
    case kScript:
        // Queued rather than run, so several Script lines keep their order.
        scriptQueue.push_back(command.GetArg(0).GetText());
        break;
    case kSetLanes:
        // The lane as a decimal number: the argument's integer is read as hexadecimal.
        if (cWaveSetup* wave = WaveForSetup(command.GetArg(0), "set lanes of"))
        {
            wave->AddLane(TruncateToInt(command.GetArg(1).GetFloat()));
        }
        break;
    case kWait:
        // waitValue is shared with the nectar wait, and scriptState says how to read it: as a time
        // here, as an amount there. Starting one wait therefore replaces the other.
        scriptState = kScriptTimedWait;
        waitValue = command.GetArg(0).GetFloat();
        break;
    case kWaitUntilNectar:
        scriptState = kScriptNectarWait;
        waitValue = command.GetArg(0).GetFloat();
        break;
    case kWaitUntilInteraction:
        scriptState = kScriptLaunchWait;
        break;
    case kSendEnemy:
        // The second argument is the side: 1 for the enemy, 0 for the player, as in the world's
        // launches.
        Send(command, 1);
        break;
    case kSendPlayer:
        Send(command, 0);
        break;
    case kSetFlow:
        SetFlow(command);
        break;
    case kAddHint:
        AddHint(command.GetArg(0).GetText());
        break;
    case kRemoveHint:
        RemoveHint(command.GetArg(0).GetText());
        break;
    case kSetHintFreq:
        hintFrequency = command.GetArg(0).GetFloat();
        break;
    case kMenuMode:
        menuMode = command.GetArg(0).GetFloat() != 0.0f;
        break;
    case kSetLight:
        SetLight(command);
        break;
    case kSaveWaveTimers:
        if (cWaveSetup* wave = WaveForSetup(command.GetArg(0), "restore"))
        {
            wave->RestoreTimers(command.GetArg(1).GetFloat(), command.GetArg(2).GetFloat(),
                                command.GetArg(3).GetFloat() != 0.0f);
        }
        break;
    case kSaveRandom:
        // Read as unsigned so that the generator's whole state fits. Load resets the level before
        // the script runs, so this value outlasts the fresh seed.
        random.state = command.GetArg(0).GetUnsigned();
        break;
    case kSaveHint:
        hintTimer = command.GetArg(0).GetFloat();
    {
        const cString& shown = command.GetArg(1).GetText();
        // The save holds the hint's id and the text is looked up again here; "null" means none was
        // showing.
        hintText = shown == kNoName ? cString() : cInterpreter::GetText(shown);
        break;
    }
    case kSaveMedalPopup:
        // A medal of -1 means no popup was open, the same value Reset gives.
        savedPopupMedal = TruncateToInt(command.GetArg(0).GetFloat());
        savedPopupTime = command.GetArg(1).GetFloat();
        break;
    default:
        cModule::ExecuteCommand(command);
        break;
    }
}

// Finds the wave for a setup command and makes it if needed, with any skipped numbers before it:
// wave 5 on an empty list makes six, 0 to 5. A bad number is logged and gives null, which callers
// must check. Use the pointer before asking for another wave, since growing the list may move
// them.
cWaveSetup* cLevel::WaveForSetup(const cCommandArg& number, const char* operation)
{
    // Mended: an unchecked number wrote before the list or grew it without bound.
    const int32_t index = TruncateToInt(number.GetFloat());
    if (index < 0 || index > kMaxWave)
    {
        Log(cString("Cannot ") + operation + " wave '" + number.GetText() + "'. Wave number must be 0 to 255.", 2);
        return nullptr;
    }
    // The list only grows here, so waves already set up keep their entries.
    if (waves.size() <= size_t(index))
    {
        waves.resize(size_t(index) + 1);
    }
    return &waves[size_t(index)];
}

// Unlike WaveForSetup this never makes a wave, so setflow has an effect only after another command
// has set that wave up.
void cLevel::SetFlow(const cCommand& command)
{
    // "setflow" has no defaults: a short line reads the missing arguments as 0.
    const cCommandArg& number = command.GetArg(0);
    const int32_t index = TruncateToInt(number.GetFloat());
    if (index < 0 || index > kMaxWave)
    {
        Log("Cannot set the flow of wave '" + number.GetText() + "'. Wave number must be 0 to 255.", 2);
        return;
    }
    // A wave that was never set up is left alone.
    if (size_t(index) >= waves.size())
    {
        return;
    }
    waves[size_t(index)].SetFlow(command.GetArg(1).GetFloat(), command.GetArg(2).GetFloat(),
                                 command.GetArg(3).GetFloat());
}

// Adds a hint id once; "null" and repeats are ignored. The list owns the object made here, and it
// is freed by RemoveHint or Reset.
void cLevel::AddHint(const cString& id)
{
    // A listed id changes nothing, not even the timer.
    if (id == kNoName || hints.Find(id) != nullptr)
    {
        return;
    }
    auto* hint = QNEW cSearchable();
    hint->SetName(id);
    hints.Add(hint);
    // The timer is only ever shortened: a long wait is cut to kNewHintDelay so that the new hint
    // comes soon, and a shorter one is left to run out.
    if (hintTimer > kNewHintDelay)
    {
        hintTimer = kNewHintDelay;
    }
}

// Takes an id off the list, and an unknown id does nothing. If its text is the one showing, the
// timer is ended as well so that it does not stay up for its full time.
void cLevel::RemoveHint(const cString& id)
{
    cSearchable* hint = hints.Find(id);
    if (hint == nullptr)
    {
        return;
    }
    // The one on display is known only by its translated text.
    if (!hintText.IsEmpty() && cInterpreter::GetText(id) == hintText)
    {
        hintTimer = 0.0f;
    }
    // Taken out of the list before it is deleted, so the list never holds a dead pointer.
    hints.Remove(hint);
    delete hint;
}

// Records a new light as the target and starts the blend's clock again, so a call during a blend
// replaces the earlier target.
void cLevel::SetLight(const cCommand& command)
{
    transitionDuration = command.GetArg(0).GetFloat();
    transitionElapsed = 0.0f;
    // The three colours are read as unsigned because they are hexadecimal with a full top byte,
    // such as ff000000, which a signed 32-bit number cannot hold.
    targetLight.fogColor = command.GetArg(1).GetUnsigned();
    targetLight.ambientColor = command.GetArg(2).GetUnsigned();
    targetLight.lightColor = command.GetArg(3).GetUnsigned();
    targetLight.intensity = command.GetArg(4).GetFloat();
    targetLight.angleX = command.GetArg(5).GetFloat();
    targetLight.angleY = command.GetArg(6).GetFloat();
    targetLight.angleZ = command.GetArg(7).GetFloat();
    targetLight.fogStart = command.GetArg(8).GetFloat();
    // At once: shown at the next apply (the world's begin or a later blend).
    if (transitionDuration == 0.0f)
    {
        currentLight = targetLight;
    }
}

// Brings a property up to date before it is read. Only the mission clock and the enemy hive change
// in fields of their own, so only they are copied; EnemyBaseSize is left at its set value while
// the damage shows in Save_CurrentEnemyHP.
void cLevel::UpdateProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kPropertyDefenseTime:
        property.SetValue(0, missionTimer);
        break;
    case kPropertySaveCurrentEnemyHP:
        property.SetValue(0, enemyBase);
        break;
    default:
        // The other level properties are their stored values.
        if (property.GetId() < kPropertyWorld || property.GetId() > kLastProperty)
        {
            cModule::UpdateProperty(property);
        }
        break;
    }
}

// The other direction: a value set by a script or by code is taken into the field the level works
// with.
void cLevel::CommitProperty(cProperty& property)
{
    switch (property.GetId())
    {
    case kPropertyDefenseTime:
        // Mended: a saved game's value is the running clock itself; the half second a level's
        // own script gets made a continued clock run longer at every save.
        missionTimer = property.GetValue(0) + (savedGame ? 0.0f : 0.5f);
        break;
    case kPropertyEnemyBaseSize:
    case kPropertySaveCurrentEnemyHP:
        // Both properties write the same field, so the later line wins: a size of 10 followed by a
        // saved 4 leaves the hive at 4.
        enemyBase = property.GetValue(0);
        break;
    case kPropertyType:
        type = LevelTypeFromText(property.GetText());
        break;
    case kPropertyIsReversed:
        reversed = property.GetValue(0) != 0.0f;
        break;
    default:
        if (property.GetId() < kPropertyWorld || property.GetId() > kLastProperty)
        {
            cModule::CommitProperty(property);
        }
        break;
    }
}

// Clears what scripts and play build up, for Load and for the destructor. The registered
// properties are not touched here, nor are enemyBase, type and reversed, which follow them.
void cLevel::Reset()
{
    random.state = cQorrin::GetTickCount();
    battleStarted = false;
    sendCapLogged = false;
    sentThisFrame[0] = sentThisFrame[1] = 0;
    waves.clear();
    prerequisites.clear();
    scriptQueue.clear();
    // Deletes the hint objects too, since the list owns them.
    hints.DeleteAll();
    waitValue = 0.0f;
    hintText = cString();
    hintTimer = 0.0f;
    savedPopupMedal = -1;
    savedPopupTime = 0.0f;
    creditsTimer = 0.0f;
    creditsEndPending = false;
    missionTimer = 0.0f;
    hintFrequency = kDefaultHintFrequency;
    menuMode = false;
    scriptState = kScriptStart;
    transitionDuration = 0.0f;
    transitionElapsed = 0.0f;
    savedGame = false;
    resuming = false;
}

// Replaces the current level with the named one. Reset runs before the name is checked, so a
// refused name leaves the level cleared and runs no script.
void cLevel::Load(const cString& name, bool asSavedGame)
{
    Reset();
    if (!CheckGameName(name, asSavedGame ? eGameName::kFile : eGameName::kFolders, "level", this))
    {
        return;
    }
    levelName = name;
    // Set before the script runs, because CommitProperty reads it when the DefenseTime line
    // arrives.
    savedGame = asSavedGame;
    cInterpreter* interpreter = cInterpreter::Get();
    if (asSavedGame)
    {
        if (interpreter != nullptr)
        {
            interpreter->RunScript(cString(kUserFolder) + name, this);
        }
        // The name given was the save file's; the level's own name comes from the property the
        // saved script has just set.
        levelName = GetStringProperty("OriginalName");
    }
    else
    {
        if (interpreter != nullptr)
        {
            interpreter->RunScript(cString(kFolder) + name, this);
        }
        // Set after the script so that the name really loaded wins over any the script gave; a
        // later save carries it for the branch above.
        SetStringProperty("OriginalName", name);
    }
    // Two players get the sides drawn, whatever the script said.
    cGameContext* context = cGameContext::Get();
    if (context != nullptr && context->IsTwoPlayer())
    {
        // Set as a property, so the drawn side replaces the script's value by the usual route. A
        // draw below 50 gives the reversed side.
        SetProperty("IsReversed", DrawPercent() < 50 ? 1.0f : 0.0f);
    }
    // Mended: a continued battle was started when it was saved, so a save or a quit during
    // its intro keeps it instead of clearing the profile's saved game; and its script goes
    // on where it stood, without the start's step.
    battleStarted = asSavedGame;
    resuming = asSavedGame;
    // Only a script still at its start is moved on. A wait that the saved lines put back stays in
    // force.
    if (asSavedGame && scriptState == kScriptStart)
    {
        scriptState = kScriptRunning;
    }
}

// Takes damage off the hive and stops at 0: with 3 left, a hit of 5 gives -2, which becomes 0.
void cLevel::DamageEnemyBase(float amount)
{
    // A counter of 11 or more (such as the 25 of a level whose script set no
    // EnemyBaseSize) is a hive that cannot be damaged.
    if (enemyBase >= kUndamagedBase)
    {
        return;
    }
    enemyBase -= amount;
    if (enemyBase < 0.0f)
    {
        enemyBase = 0.0f;
    }
}

// Gives -1 for a level with no enemy hive, to be told apart from 0, a destroyed one. The size only
// decides that: the share is of kFullBase, so a hive that starts smaller begins below 1.
float cLevel::GetEnemyBaseRatio()
{
    if (GetEnemyBaseSize() == 0.0f)
    {
        return -1.0f;
    }
    return enemyBase / kFullBase;
}

bool cLevel::IsReversed() const
{
    return reversed;
}

// Called by LaunchFor after a player's own launch. It ends only the wait for a launch; timed and
// nectar waits go on.
void cLevel::NotifyInteraction()
{
    if (scriptState == kScriptLaunchWait)
    {
        scriptState = kScriptRunning;
    }
}

// Picks an index below n. For n of 1, 0 or less it gives 0 without a draw, so a caller with an
// empty list must check that before using the result.
int cLevel::DrawIndex(int n)
{
    // cRandom::Index steps even for one choice; the level draws only between two or more.
    return n >= 2 ? random.Index(n) : 0;
}

// Each call steps the shared generator, so adding or reordering draws changes every later result
// from the same saved state.
int cLevel::DrawPercent()
{
    return random.Index(100);
}

// The result can be exactly 1.0, so scaling it to an index could give one past the end; DrawIndex
// is meant for that.
float cLevel::DrawUnit()
{
    // The top 128 states round to 1.0 in float.
    return random.Float(1.0f);
}
