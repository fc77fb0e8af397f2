// The credits at the end of the story: a fixed timeline on the current level that sends one
// labelled bug after another for the camera to follow, changes the light, the music and the
// objective, and ends with the victory screen.
#include <iterator>

#include "engine/core/cInterpreter.h"
#include "engine/core/cSoundManager.h"
#include "game/entities/ContentNames.h"
#include "game/entities/ceBug.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

namespace
{
// What a row does besides its launch; these happen before it, also when the launch fails.
enum class eCreditAction
{
    kNone,
    kOpening,
    kFlyHigher,
    kThanks,
    kTheEnd
};

struct cCreditEvent
{
    float time;
    eCreditAction action;
    // The bug sent from side 0's gate 0, or null.
    const char* bugClass;
    // The name on the label, and the role's text id under it (null: the name alone).
    const char* name;
    const char* role;
    float labelTime;
};

constexpr float kTheEndTime = 118.0f;

// The people behind the game.
constexpr cCreditEvent kCredits[] = {
    {15.0f, eCreditAction::kOpening, ContentNames::kSpider, "Ilse Varnholm", "GUI_PROGDES", 15.0f},
    {25.0f, eCreditAction::kNone, ContentNames::kAnt, "Tobin Marsk", "GUI_ARTDES", 15.0f},
    {35.0f, eCreditAction::kFlyHigher, ContentNames::kBomberBee, "Edda Quillon", "GUI_MUSSFX", 15.0f},
    {45.0f, eCreditAction::kNone, ContentNames::kBee, "Renzo Palkett", "GUI_TESTING", 18.0f},
    {55.0f, eCreditAction::kNone, ContentNames::kGiantWaterBeetle, "Maru Oskvig", "GUI_BETATEST", 15.0f},
    {65.0f, eCreditAction::kNone, ContentNames::kStinkBug, "Fenna Dorrit", "GUI_BETATEST", 15.0f},
    {80.0f, eCreditAction::kThanks, ContentNames::kLittleBeetle, "Jory Callander", nullptr, 15.0f},
    {90.0f, eCreditAction::kNone, ContentNames::kToxicBug, "Sabeth Ooms", nullptr, 15.0f},
    {100.0f, eCreditAction::kNone, ContentNames::kWaterBeetle, "Hollis Brede", nullptr, 18.0f},
    {kTheEndTime, eCreditAction::kTheEnd, nullptr, nullptr, nullptr, 0.0f},
};
constexpr int kTheEnd = int(std::size(kCredits)) - 1;

constexpr const char* kCreditsLight = "setlight 5 ff5090a0 20202020 ffffffff 1 30 0 180 200";
constexpr float kCreditsFlyHeight = 50.0f;
constexpr float kLabelDelay = 3.0f;
constexpr float kLabelPause = 0.0f;

// A name with its role below it, or a name alone below an empty line.
cString CreditLabel(const cCreditEvent& event)
{
    if (event.role == nullptr)
    {
        return cString("\n") + event.name;
    }
    return cString(event.name) + "\n" + cInterpreter::GetText(event.role);
}

void PlayTitleMusic()
{
    cSoundManager* sounds = cSoundManager::Get();
    if (sounds != nullptr && !sounds->HasNoDevice())
    {
        sounds->PlayMusic("music/title", 1.0f, 2, 2.0f, 0);
    }
}
}  // namespace

void cLevel::StepCredits(float dt)
{
    const float before = creditsTimer;
    const float after = before + dt;
    int due = -1;
    if (creditsEndPending)
    {
        due = kTheEnd;
        creditsEndPending = false;
    }
    else
    {
        for (int event = 0; event <= kTheEnd; event++)
        {
            if (before < kCredits[event].time && after >= kCredits[event].time)
            {
                due = event;
                break;
            }
        }
        // One event a frame, and the others crossed are lost, but never the end: it follows.
        if (due >= 0 && due != kTheEnd && before < kTheEndTime && after >= kTheEndTime)
        {
            creditsEndPending = true;
        }
    }
    if (due >= 0)
    {
        RunCreditEvent(due);
    }
    creditsTimer = after;
}

void cLevel::RunCreditEvent(int index)
{
    const cCreditEvent& event = kCredits[index];
    cGameWorld* world = FindWorld();
    switch (event.action)
    {
    case eCreditAction::kOpening:
        PlayTitleMusic();
        Execute(kCreditsLight);
        SetStringProperty("Objective", "GUI_CREDITS_01");
        break;
    case eCreditAction::kFlyHigher:
        if (world != nullptr)
        {
            world->SetProperty("FlyHeight", kCreditsFlyHeight);
        }
        break;
    case eCreditAction::kThanks:
        SetStringProperty("Objective", "GUI_CREDITS_02");
        break;
    case eCreditAction::kTheEnd:
        if (world != nullptr)
        {
            world->ShowVictory(cInterpreter::GetText("GUI_THEEND"));
        }
        break;
    case eCreditAction::kNone:
        break;
    }
    if (event.bugClass == nullptr || world == nullptr)
    {
        return;
    }
    ceBug* bug = Launch(event.bugClass, 0, 0);
    if (bug == nullptr)
    {
        return;
    }
    bug->ShowText(CreditLabel(event), event.labelTime, kLabelDelay, kLabelPause);
    world->SetFollowedBug(bug);
}
