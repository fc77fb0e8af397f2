/*
 * Holds what the game knows about one buyable bug type, such as its price, texts, button image and
 * reload time, and runs the reload countdown between purchases. Load stores the type's name and
 * runs its script on the card, and CommitProperty checks and adjusts the values set. StartReload
 * then arms the timer from the reload time, Update counts it down to 0, and GetReloadProgress
 * turns the two into a fraction for display.
 */
#include "game/entities/ceBugInfo.h"

#include <cmath>

#include "engine/core/cInterpreter.h"
#include "game/entities/GameNames.h"
#include "game/entities/cGameContext.h"

ceBugInfo::ceBugInfo()
{
    SetTag("BUGINFO");
    SetName("BugInfo");
    RegisterCommands();
    RegisterStringProperty("ButtonImage", kButtonImage, "GUI/main/maingui_circle", 0);
    RegisterStringProperty("NameText", kNameText, "", 0);
    RegisterStringProperty("StatText", kStatText, "", 0);
    RegisterStringProperty("DescText", kDescText, "", 0);
    RegisterProperty("Price", kPrice, 0.0f, 0);
    RegisterProperty("ReloadTime", kReloadTime, 10.0f, 0);
    RegisterProperty("Priority", kPriority, 0.0f, 0);
    // The lookups have to come after the registrations. GetReloadTime uses its pointer without a
    // null test, so the names here must match the registered ones.
    price = FindProperty("Price");
    buttonImage = FindProperty("ButtonImage");
    nameText = FindProperty("NameText");
    statText = FindProperty("StatText");
    descText = FindProperty("DescText");
    reloadTime = FindProperty("ReloadTime");
}

void ceBugInfo::UpdateProperty(cProperty& property)
{
    // The card's own properties hold their values themselves.
    if (property.GetId() >= kNameText && property.GetId() <= kDescText)
    {
        return;
    }
    cBody::UpdateProperty(property);
}

void ceBugInfo::CommitProperty(cProperty& property)
{
    const cString& typeShown = typeName.IsEmpty() ? GetName() : typeName;
    // A reload below 0 would have the card ready before it was bought from; it takes 0.
    if (property.GetId() == kReloadTime && !(std::isfinite(property.GetValue(0)) && property.GetValue(0) >= 0.0f))
    {
        Log("Cannot set ReloadTime of bug type '" + typeShown + "'. It must be 0 or more; 0 is taken.", 2);
        property.SetValue(0, 0.0f);
    }
    // A price below 0 is kept (buying such a bug pays the player), but said, as a file's slip.
    if (property.GetId() == kPrice && property.GetValue(0) < 0.0f)
    {
        Log("Bug type '" + typeShown + "' has a price below 0: buying one pays the player.", 2);
    }
    if (property.GetId() == kReloadTime)
    {
        // In a two-player game the reload takes half as long, 10 becoming 5. The property itself
        // then holds the halved value, so readers must not halve it again.
        const cGameContext* context = cGameContext::Get();
        if (context != nullptr && context->IsTwoPlayer())
        {
            property.SetValue(0, property.GetValue(0) / 2.0f);
        }
        return;
    }
    if (property.GetId() >= kNameText && property.GetId() <= kDescText)
    {
        return;
    }
    cBody::CommitProperty(property);
}

void ceBugInfo::Init()
{
    AddToGroup("BugInfos");
}

void ceBugInfo::Update(float step, float frameTime)
{
    if (reloadTimer != 0.0f)
    {
        reloadTimer -= step;
        // A step that overshoots ends at exactly 0, which the test above needs to stop counting:
        // 0.01 left and a step of 0.02 give 0, not -0.01.
        if (!(reloadTimer > 0.0f))
        {
            reloadTimer = 0.0f;
        }
    }
    cBody::Update(step, frameTime);
}

cBody* ceBugInfo::Spawn(const cString& spawnName)
{
    ceBugInfo* spawned = QNEW ceBugInfo();
    spawned->SetName(spawnName);
    return spawned;
}

void ceBugInfo::Load(const cString& name)
{
    // The name becomes part of a script path, so it is checked first. A rejected one leaves the
    // card as it was.
    if (!CheckGameName(name, eGameName::kFile, "bug type", this))
    {
        return;
    }
    // Named before the card's lines run, so what they log names the card.
    typeName = name;
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter != nullptr)
    {
        interpreter->RunScript(cString(kFolder) + name, this);
    }
}

float ceBugInfo::GetReloadTime() const
{
    return reloadTime->GetValue(0);
}

void ceBugInfo::StartReload()
{
    SetReloadTimer(GetReloadTime());
}

void ceBugInfo::SetReloadTimer(float seconds)
{
    // A negative time, or one that is not a number, makes the card ready at once.
    reloadTimer = seconds > 0.0f ? seconds : 0.0f;
}

float ceBugInfo::GetReloadProgress() const
{
    float reloadTime = GetReloadTime();
    // A type without a reload time is always ready, and the division by 0 is avoided.
    if (!(reloadTime > 0.0f))
    {
        return 1.0f;
    }
    // Runs from 0 just after StartReload to 1 when ready: a reload time of 10 with 4 left gives
    // 0.6. A timer set longer than the reload time gives a value below 0.
    return (reloadTime - reloadTimer) / reloadTime;
}
