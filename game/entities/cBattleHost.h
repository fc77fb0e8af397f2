#pragma once
// What the entities ask of the battle world. The world sits above the entities in the library
// layers, so they reach it only through this interface: the battle world implements it and is
// installed while it lives; tests install a fake. The newest living host is the one installed;
// when it goes, the one it replaced comes back. Get() is null without one (an entity outside a
// battle, such as an application card, asks nothing). Main thread only.
//
// This is its smallest form: the HUD's medal flags, as a player's nectar medal needs them.
#include <cstdint>

#include "game/entities/cInstalled.h"

class cBattleHost : public cInstalled<cBattleHost>
{
public:
    // The HUD's battle screen state.
    static constexpr int32_t kHudBattle = 4;

    // The HUD's screen state, or -1 when the world has no HUD.
    virtual int32_t GetHudState() const = 0;
    // Whether the medal was won in this battle.
    virtual bool IsMedalWon(int32_t medal) const = 0;
    // Sets the medal's won flag without any popup.
    virtual void SetMedalWon(int32_t medal) = 0;
};
