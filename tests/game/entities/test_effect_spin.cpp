// The glowing effects turn their sprites as the renderer draws them: a nectar drop, a
// projectile's blob and an essence orb each spin their core half a turn a second and
// counter-spin their glow a quarter turn a second, with the simulation step only.
#include <gtest/gtest.h>

#include <functional>

#include "engine/graphics/cSprite.h"
#include "game/entities/ceEssence.h"
#include "game/entities/ceNectar.h"
#include "game/entities/ceProjectile.h"
#include "tests/game/entities/BugBehaviourSupport.h"

namespace
{
constexpr float kPi = 3.14159265f;

class cEffectSpinTest : public cBugBehaviourTest
{
};

struct cSpinCase
{
    const char* tag;
    std::function<cSprite*(cBody*)> core;
    std::function<cSprite*(cBody*)> glow;
};

TEST_F(cEffectSpinTest, CoresTurnHalfATurnAndGlowsAQuarterBackEachSecond)
{
    const cSpinCase cases[] = {
        {"NECTAR", [](cBody* b) { return static_cast<ceNectar*>(b)->GetDropSprite(); },
         [](cBody* b) { return static_cast<ceNectar*>(b)->GetGlowSprite(); }},
        {"PROJECTILE", [](cBody* b) { return static_cast<ceProjectile*>(b)->GetBlobSprite(); },
         [](cBody* b) { return static_cast<ceProjectile*>(b)->GetGlowSprite(); }},
        {"ESSENCE", [](cBody* b) { return static_cast<ceEssence*>(b)->GetCoreSprite(); },
         [](cBody* b) { return static_cast<ceEssence*>(b)->GetGlowSprite(); }},
    };
    for (const cSpinCase& c : cases)
    {
        SCOPED_TRACE(c.tag);
        cBody* effect = battle.host.SpawnEntity("effect", c.tag);
        ASSERT_NE(effect, nullptr);
        cSprite* core = c.core(effect);
        cSprite* glow = c.glow(effect);
        ASSERT_NE(core, nullptr);
        ASSERT_NE(glow, nullptr);
        Frames(4, kEighth);  // half a second
        EXPECT_NEAR(core->GetRotation(), kPi / 2.0f, 1e-4f);
        EXPECT_NEAR(glow->GetRotation(), -kPi / 4.0f, 1e-4f);
        // Paused, they hold still.
        for (int i = 0; i < 4; i++)
        {
            battle.Frame(kEighth, true);
        }
        EXPECT_NEAR(core->GetRotation(), kPi / 2.0f, 1e-4f);
        battle.host.RemoveEntity(effect);
    }
}
}  // namespace
