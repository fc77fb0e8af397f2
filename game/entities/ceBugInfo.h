#pragma once
// A bug type card (class tag "BUGINFO"): one purchasable bug type as the menus and the HUD
// describe it, read from the card file "Scripts/BugInfos/" + type name + ".qsc", a script of
// "sp" lines run with the card as the context. The application keeps one card per card file
// for the menus; each player keeps its own cards for the battle, whose reload timers count
// down with the simulation step, so they stand still while the battle is paused. Its seven
// properties keep the values scripts set; only ReloadTime is halved in two-player play.
#include "engine/graphics/cBody.h"
#include "source/base/cString.h"

class ceBugInfo : public cBody
{
public:
    static constexpr const char* kFolder = "Scripts/BugInfos/";

    enum eProperty
    {
        kNameText = 23,
        kButtonImage = 24,
        kPrice = 25,
        kReloadTime = 26,
        kPriority = 28,
        kStatText = 29,
        kDescText = 30
    };

    // Tag "BUGINFO", name "BugInfo", ready, the seven properties.
    ceBugInfo();

    void UpdateProperty(cProperty& property) override;
    void CommitProperty(cProperty& property) override;
    // Joins "BugInfos".
    void Init() override;
    void Update(float step, float frameTime) override;
    cBody* Spawn(const cString& spawnName) override;

    // Runs the card file of that type with the card as the context, then the type name is the
    // name. A name the name check refuses is logged and nothing runs.
    void Load(const cString& name);
    const cString& GetTypeName() const { return typeName; }

    // Reloading: the timer runs from ReloadTime down to 0 (ready).
    void StartReload();
    bool IsReady() const { return reloadTimer == 0.0f; }
    // 0 right after a purchase, 1 when ready; a card without a reload time is always ready.
    float GetReloadProgress() const;
    float GetReloadTimer() const { return reloadTimer; }
    // A negative time (a damaged save) is taken as ready.
    void SetReloadTimer(float seconds);
    float GetReloadTime() const;

    // The card's own values for per-frame readers, through its properties found once at
    // construction (a script's "sp" changes what they read).
    float GetPrice() const { return price->GetValue(0); }
    const cString& GetButtonImage() const { return buttonImage->GetText(); }
    const cString& GetNameTextId() const { return nameText->GetText(); }
    const cString& GetStatTextId() const { return statText->GetText(); }
    const cString& GetDescTextId() const { return descText->GetText(); }

private:
    cProperty* price = nullptr;
    cProperty* buttonImage = nullptr;
    cProperty* nameText = nullptr;
    cProperty* statText = nullptr;
    cProperty* descText = nullptr;
    cProperty* reloadTime = nullptr;
    cString typeName;
    float reloadTimer = 0.0f;
};
