// The bug's frame update: timers, warnings, floating text and effects, then the state step
// (ceBugStates.cpp), then the flight forces, steering and trails. The world hands each bug the
// (step, real time) pairs of cFixedStep.h, so everything that counts with dt runs once a frame
// (with the first step) and the motion runs on every step.
#include "game/entities/ceBug.h"

#include <algorithm>

#include "engine/core/cInterpreter.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cSprite.h"
#include "engine/gui/cText.h"
#include "game/entities/ContentNames.h"
#include "game/entities/GameSound.h"
#include "game/entities/cBattleHost.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceWayPoint.h"
#include "source/base/Color.h"
#include "source/base/FloatMath.h"

namespace
{
// The enemy classes a player is warned of once they have lived kDangerAge seconds.
struct cDangerWarning
{
    const char* className;
    const char* textId;
    uint32_t color;  // alpha 00: the display gives it its alpha
};

const cDangerWarning kDangerWarnings[] = {
    {ContentNames::kWildBee, "GUI_WILDBEE", 0x00806000u},
    {ContentNames::kWasp, "GUI_WASP", 0x00FFCF00u},
    {ContentNames::kBomberBee, "GUI_BOMBER", 0x00FF8000u},
    {ContentNames::kWaspHeroTick, "GUI_POWERFUL", 0x00FF00FFu},
    {ContentNames::kWaspHero, "GUI_POWERFUL", 0x00FF00FFu},
    {ContentNames::kToxicHero, "GUI_POWERFUL", 0x00FF00FFu},
    {ContentNames::kToxicHeroTick, "GUI_POWERFUL", 0x00FF00FFu},
    {ContentNames::kBeetleHero, "GUI_POWERFUL", 0x00FF00FFu},
    {ContentNames::kBeetleHeroTick, "GUI_POWERFUL", 0x00FF00FFu},
};

constexpr float kDangerAge = 4.0f;
constexpr float kWarningTime = 10.0f;
// Above this the marker shrinks in; below kWarningFadeOut it fades away.
constexpr float kWarningFadeIn = 8.5f;
constexpr float kWarningFadeOut = 2.0f;
constexpr float kWarningFadeInTime = 1.5f;
// Mended: the warning's olive foot (808040) and its pure colours (red 00FF0000) sank into the
// meadow behind; the text now takes its colour halfway or more to white, opaque when held, and
// stands on a dark plate.
constexpr float kWarningTopLight = 0.65f;
constexpr float kWarningBottomLight = 0.5f;
constexpr float kCaptiveHintFloor = 3.0f;
constexpr uint32_t kCaptiveHintColor = 0x0000C0FFu;

// The floating text's lowest line ends this far over the bug.
constexpr float kFloatingTextFoot = 20.0f;
constexpr float kTextFadeIn = 1.0f;
constexpr float kTextFadeOut = 2.0f;
// Mended: a held text was slightly see-through (alpha CF) with a grey foot (808080), hard to read
// over the meadow; it is now opaque, its foot light grey, on its dark plate.
constexpr float kTextAlpha = 255.0f;
constexpr uint32_t kTextTopEnemy = 0x00FF8080u;
constexpr uint32_t kTextTopPlayer = 0x00A0C0FFu;
constexpr uint32_t kTextBottom = 0x00C0C0C0u;

constexpr uint32_t kPoisonCloudColor = 0x406F209Fu;
constexpr uint32_t kWakeColor = 0x128F9FCFu;

float CountDown(float timer, float dt)
{
    timer -= dt;
    return timer > 0.0f ? timer : 0.0f;
}

const cDangerWarning* FindDangerWarning(const cString& className)
{
    for (const cDangerWarning& warning : kDangerWarnings)
    {
        if (className == warning.className)
        {
            return &warning;
        }
    }
    return nullptr;
}

bool HasLevel()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->GetLevelModule() != nullptr;
}

bool IsMenuType()
{
    const cGameContext* context = cGameContext::Get();
    return context != nullptr && context->GetLevelType() == eLevelType::kMenu;
}

// The warning colour taken `light` of the way to white.
uint32_t Lightened(uint32_t color, float light)
{
    return LerpColor(color & 0x00FFFFFFu, 0x00FFFFFFu, light);
}

// The marker in the warning colour with alpha, the text in its lightened shades, its top with
// alpha and its bottom with bottomAlpha.
void ShowWarningColors(cSprite& marker, cText& text, uint32_t color, int alpha, int bottomAlpha)
{
    marker.SetColor(SetColorAlpha(alpha, color));
    text.SetColors(SetColorAlpha(alpha, Lightened(color, kWarningTopLight)),
                   SetColorAlpha(bottomAlpha, Lightened(color, kWarningBottomLight)));
}

// The sprite's size and visibility change only when they differ from what was last given
// (kept by the caller), so that a steady frame reads and writes nothing of the sprite.
void ShowSpriteSize(cSprite& sprite, float& shown, float size)
{
    if (!(size == shown))
    {
        sprite.SetSize(size, size);
        shown = size;
    }
}

void ShowSpriteFollows(cSprite& sprite, int8_t& shown, bool follows)
{
    if (shown != int8_t(follows))
    {
        sprite.SetFollowsTransform(follows);
        shown = int8_t(follows);
    }
}

// Only these states yield to a text's pause: a dying, dead, captive, riding or jumping bug keeps
// its state (a dying bug sent to state 3 revived and died a second time).
bool YieldsToTextPause(int32_t state)
{
    return state == ceBug::bs_spawned || (state >= ceBug::bs_decide && state <= ceBug::bs_special);
}
}  // namespace

void ceBug::PrefetchUpdate() const
{
    PrefetchObject(this, sizeof(ceBug));
    __builtin_prefetch(GetChildren().begin());
}

void ceBug::PrefetchChildrenForUpdate() const
{
    cBody::PrefetchChildrenForUpdate();
    // A text's update reads its fade and its move, which lie past the body's fields (asked for
    // above). A text idle at the last step is skipped unread.
    for (const cText* text : {floatingText, warningText})
    {
        if (text != nullptr && !IsKnownIdleChild(text))
        {
            text->PrefetchUpdateFields();
        }
    }
    // The lane search and the walk start at the current waypoint.
    if (currentWaypoint != nullptr)
    {
        currentWaypoint->PrefetchLinks();
    }
    // The state step asks the model first; its own step follows (see Update).
    if (model != nullptr)
    {
        model->PrefetchStep(0);
    }
}

void ceBug::Update(float step, float frameTime)
{
    if (!IsReady())
    {
        return;
    }
    internalTimer += step;
    // The model's first bones and their tracks, while the state step runs.
    if (model != nullptr)
    {
        model->PrefetchStep(1);
    }
    if (poisoner != nullptr && poisoner->IsDead())
    {
        poisoner = nullptr;
    }
    // With dt 0 (a later step of the frame, a paused world) or without a level only the motion
    // runs: timers, effects and the state step wait for the frame's first step.
    const bool behaviour = frameTime != 0.0f && HasLevel();
    if (behaviour)
    {
        if (IsDead())
        {
            return;
        }
        SetHidden(false);
        if (!UpdateTimedEffects(frameTime))
        {
            // Frozen: it stands this frame.
            StandStill();
            return;
        }
        RunStateStep(frameTime);
    }
    ApplyFlightForces();
    trailEmitter.ApplyIfEmitting(step);
    poisonCloudEmitter.ApplyIfEmitting(step);
    if (behaviour)
    {
        UpdateSkinInterval();
    }
    if (freezeTimer <= 0.0f)
    {
        ceActive::Update(step, frameTime);
    }
    else
    {
        StandStill();
    }
    UpdatePathHeightAndTrail(step);
}

bool ceBug::UpdateTimedEffects(float dt)
{
    holeSmokeEmitter.ApplyIfEmitting(dt);
    UpdateDangerWarning(dt);
    UpdateWarningDisplay(dt);
    CountDownTimers(dt);
    UpdateHealthRing(dt);
    if (!UpdateFreeze(dt))
    {
        return false;
    }
    UpdatePoison(dt);
    UpdateExplosionGlow(dt);
    UpdateFloatingText(dt);
    const bool ringShown = ringTimer != 0.0f && !IsMenuType();
    ShowSpriteFollows(*ringSprite, ringFollowsShown, ringShown);
    ShowSpriteFollows(*glowSprite, glowFollowsShown, ringShown);
    UpdateCarriedNectar(dt);
    UpdateHeldSpikes(dt);
    UpdateSpark(dt);
    return true;
}

void ceBug::UpdateDangerWarning(float dt)
{
    if (!(age < kDangerAge && age + dt >= kDangerAge))
    {
        return;
    }
    const cGameContext* context = cGameContext::Get();
    if (side != 1 && !context->IsTwoPlayer())
    {
        return;
    }
    const cDangerWarning* warning = FindDangerWarning(className);
    if (warning == nullptr)
    {
        return;
    }
    warningTimer = kWarningTime;
    warningText->SetText(cInterpreter::GetText(warning->textId));
    warningColor = warning->color;
    // PlayWorld is silent in the menu level.
    GameSound::PlayWorld("sfx/danger_01", 0.8f, GetSoundPan(), 1.0f);
}

void ceBug::UpdateWarningDisplay(float dt)
{
    if (!(warningTimer > 0.0f) || IsMenuType())
    {
        if (bugState == bs_captive)
        {
            // A captive shows the level's objective as its hint.
            warningTimer = kWarningTime;
            warningText->SetText(cInterpreter::GetText(cGameContext::Get()->GetLevelObjectiveHint()));
            warningColor = kCaptiveHintColor;
        }
        return;
    }
    float t = warningTimer - dt;
    if (bugState == bs_captive && t < kCaptiveHintFloor)
    {
        t = kCaptiveHintFloor;
    }
    warningMarker->AddBillboardAngle(2.0f * kPi * dt);
    const float radius = GetRadius();
    if (t > kWarningFadeIn)
    {
        const float shown = kWarningTime - t;
        const float size = 300.0f - shown * 200.0f + 4.0f * radius;
        warningMarker->SetSize(size, size);
        ShowWarningColors(*warningMarker, *warningText, warningColor,
                          TruncateToInt(shown * 255.0f / kWarningFadeInTime) & 0xFF,
                          TruncateToInt(shown * 192.0f / kWarningFadeInTime) & 0xFF);
    }
    else if (t >= kWarningFadeOut)
    {
        warningMarker->SetSize(4.0f * radius, 4.0f * radius);
        ShowWarningColors(*warningMarker, *warningText, warningColor, 0xFF, 0xFF);
    }
    else
    {
        ShowWarningColors(*warningMarker, *warningText, warningColor, TruncateToInt(t * 255.0f * 0.5f),
                          TruncateToInt(t * 192.0f * 0.5f));
    }
    const bool shown = t > 0.0f;
    warningTimer = shown ? t : 0.0f;
    warningMarker->SetFollowsTransform(shown);
    warningText->SetHidden(!shown);
}

void ceBug::CountDownTimers(float dt)
{
    age += dt;
    // Each stops at exactly 0: "ReloadTimer is 0" tests rely on it.
    wait = CountDown(wait, dt);
    reloadTimer = CountDown(reloadTimer, dt);
    ringTimer = CountDown(ringTimer, dt);
    alertTimer = CountDown(alertTimer, dt);
}

void ceBug::UpdateHealthRing(float dt)
{
    ringSize += (ringTargetSize - ringSize) * dt * 3.0f;
    ShowSpriteSize(*ringSprite, ringSizeShown, ringSize);
    // The glow flares while the ring shrinks.
    const float glow = (ringSize - ringTargetSize) * 5.0f + ringSize * 3.0f;
    ShowSpriteSize(*glowSprite, glowSizeShown, glow);
}

bool ceBug::UpdateFreeze(float dt)
{
    if (!(freezeTimer > 0.0f))
    {
        return true;
    }
    freezeTimer = CountDown(freezeTimer, dt);
    // A frozen living bug does nothing else, not even move.
    return !(currentHealth > 0.0f);
}

void ceBug::UpdatePoison(float dt)
{
    if (!(poisonTimer > 0.0f))
    {
        return;
    }
    poisonTimer -= dt;
    if (poisonTimer <= 0.0f)
    {
        poisonTimer = 0.0f;
        poisonCloudEmitter.SetRate(0.0f);
        return;
    }
    const float radius = GetRadius();
    poisonCloudEmitter.SetRate(70.0f);
    poisonCloudEmitter.SetParticleBaseColor(kPoisonCloudColor);
    poisonCloudEmitter.SetPosition(GetPosition(), radius, cpeSimplePointEmitter::kSpreadSphere);
    poisonCloudEmitter.SetVelocity(cVector{0.0f, 0.0f, -20.0f}, 2.0f * radius, cpeSimplePointEmitter::kSpreadSphere);
    if (!(currentHealth > 0.0f))
    {
        return;
    }
    TakeDamage(dt * 2.0f, 0.0f, 0.0f, nullptr);
    if (currentHealth <= 0.0f && poisoner != nullptr)
    {
        ceBug* killer = poisoner;
        poisoner = nullptr;
        killer->OnKill(this);
    }
}

void ceBug::UpdateExplosionGlow(float dt)
{
    float e = explosionGlowTimer;
    if (e > 0.0f)
    {
        e -= dt;
        if (e <= 0.0f)
        {
            // The flash is over: the remains stop colliding.
            e = 0.0f;
            SetRadius(0.0f);
            MarkBoundsDirty();
        }
        explosionGlowTimer = e;
    }
    const float radius = GetRadius();
    float size;
    if (kind == eBugKind::kBigBangBug)
    {
        size = e > 1.3f ? (1.7f - e) * radius * 140.0f : radius * e * 40.0f;
    }
    else
    {
        size = e > 0.4f ? (0.65f - e) * radius * 80.0f : radius * e * 20.0f;
    }
    ShowSpriteSize(*flashGlowSprite, flashSizeShown, size);
    ShowSpriteFollows(*flashGlowSprite, flashFollowsShown, e > 0.0f);
}

// Mended: the text hung down from 20 units over the bug, through the bug and into its warning
// below; it now stands on that line, however many lines it has, so that the two never meet.
void ceBug::StandFloatingTextAbove()
{
    const float height = floatingText->GetTextHeight() - floatingText->GetOffset().y;
    const float y = kFloatingTextFoot + std::max(height, 0.0f);
    if (floatingText->GetY() != y)
    {
        floatingText->SetIPosition(floatingText->GetX(), y);
    }
}

void ceBug::UpdateFloatingText(float dt)
{
    if (textDuration == 0.0f)
    {
        return;
    }
    textTime += dt;
    const float t = textTime;
    const uint32_t top = side == 1 ? kTextTopEnemy : kTextTopPlayer;
    int alpha = -1;
    if (t < 0.0f)
    {
        floatingText->SetHidden(true);
    }
    else if (t < kTextFadeIn)
    {
        alpha = TruncateToInt(t * kTextAlpha);
    }
    else if (t < textDuration - kTextFadeOut)
    {
        if (textPause != 0.0f && YieldsToTextPause(bugState))
        {
            bugState = bs_decide;
            nextState = bs_decide;
            wait = textPause;
            textPause = 0.0f;
        }
        alpha = int(kTextAlpha);
    }
    else if (t >= textDuration)
    {
        floatingText->SetHidden(true);
        textDuration = 0.0f;
        textTime = 0.0f;
    }
    else
    {
        alpha = TruncateToInt((textDuration - t) * 0.5f * kTextAlpha);
    }
    if (alpha >= 0)
    {
        floatingText->SetColors(SetColorAlpha(alpha, top), SetColorAlpha(alpha, kTextBottom));
        floatingText->SetHidden(false);
        StandFloatingTextAbove();
    }
}

void ceBug::UpdateCarriedNectar(float dt)
{
    if (carriedNectar == nullptr)
    {
        return;
    }
    // The drop slides onto the bug's back over the pick-up time, then rides there.
    float ratio = 1.0f;
    if (pickUpDuration != 0.0f)
    {
        pickUpTime += dt;
        ratio = pickUpTime / pickUpDuration;
        if (pickUpTime > pickUpDuration)
        {
            pickUpTime = 0.0f;
            pickUpDuration = 0.0f;
            ratio = 1.0f;
        }
    }
    CarryNectar(ratio);
}

void ceBug::UpdateSpark(float dt)
{
    if (kind != eBugKind::kBigBangBug || model == nullptr)
    {
        return;
    }
    const cBone* fuse = modelParts.Find(model, "spark");
    if (fuse == nullptr)
    {
        return;
    }
    const cVector point = fuse->GetWorldPosition();
    const bool dying = bugState == bs_dying;
    sparkEmitter.SetPosition(point, 0.0f, cpeSimplePointEmitter::kSpreadSphere);
    sparkEmitter.SetVelocity(cVector{0.0f, 0.0f, -10.0f}, 20.0f, cpeSimplePointEmitter::kSpreadSphere);
    sparkEmitter.SetRate(dying ? 100.0f : 30.0f);
    sparkEmitter.SetParticleScale(dying ? 0.7f : 0.4f);
    sparkEmitter.Apply(dt);
    if (!dying)
    {
        holeSmokeEmitter.SetPosition(point, 0.0f, cpeSimplePointEmitter::kSpreadSphere);
        holeSmokeEmitter.SetVelocity(holeSmokeEmitter.GetEmitVelocity(), 3.0f, cpeSimplePointEmitter::kSpreadSphere);
        holeSmokeEmitter.SetRate(5.0f);
    }
}

void ceBug::RunStateStep(float dt)
{
    nextState = bugState;
    switch (bugState)
    {
    case bs_spawned:
        StepSpawned(dt);
        break;
    case bs_decide:
        StepDecide(dt);
        break;
    case bs_move:
        StepMove(dt);
        break;
    case bs_melee:
        StepMelee(dt);
        break;
    case bs_ranged:
        StepRanged(dt);
        break;
    case bs_special:
        StepSpecial(dt);
        break;
    case bs_dying:
        StepDying(dt);
        break;
    case bs_dead:
        StepDead(dt);
        break;
    case bs_captive:
        StepCaptive(dt);
        break;
    case bs_riding:
        StepRiding(dt);
        break;
    case bs_jumping:
        StepJumping(dt);
        break;
    default:
        // bs_idle, 2, 10 and above 13 have no step.
        break;
    }
    bugState = nextState;
    previousAnimationTime = model != nullptr ? model->GetAnimationTime() : -1.0f;
}

void ceBug::ApplyFlightForces()
{
    // Mended: a frozen bug skips its rigid-body step, so forces added now would pile up and
    // kick it when the freeze ends.
    if (!flying || freezeTimer > 0.0f)
    {
        return;
    }
    const float bob = Sin(kPi * internalTimer) * waveAmplitude;
    if (bugState == bs_decide)
    {
        AddForce(cVector{0.0f, 0.0f, bob * mass});
    }
    else if (bugState == bs_move && !returning)
    {
        AddAcceleration(cVector{0.0f, 0.0f, bob});
    }
    else if (bugState == bs_dying)
    {
        // A dying flyer drops.
        AddForce(cVector{0.0f, 0.0f, 30.0f * mass});
    }
}

void ceBug::UpdateSkinInterval()
{
    if (model == nullptr)
    {
        return;
    }
    // Slow and idle bugs re-skin every 2nd to 4th frame; fast and flying ones stay smooth.
    const float v = GetVelocity().Length();
    int interval;
    if (bugState == bs_riding || bugState == bs_jumping)
    {
        interval = 0;
    }
    else if (canFly)
    {
        interval = v < 20.0f ? 2 : 0;
    }
    else if (freezeTimer > 0.0f)
    {
        interval = 4;
    }
    else if (bugState == bs_decide)
    {
        interval = 3;
    }
    else if (bugState == bs_move)
    {
        interval = v < 10.0f ? 3 : (v < 15.0f ? 2 : 0);
    }
    else
    {
        interval = v < 10.0f ? 2 : 0;
    }
    model->SetSkinInterval(interval);
}

void ceBug::UpdatePathHeightAndTrail(float step)
{
    trailEmitter.SetRate(0.0f);
    if (!followPathOn || currentWaypoint == nullptr || nextWaypoint == nullptr)
    {
        return;
    }
    KeepPathHeight(step);
    const float v = GetVelocity().Length();
    const float radius = GetRadius();
    const cVector position = GetPosition();
    const cVector facing = GetDirection();
    if (currentWaypoint->IsWater())
    {
        // A wake at the swimmer's front.
        cVector front = position + facing * radius;
        front.z -= 2.0f;
        trailEmitter.SetPosition(front, radius * 0.5f, cpeSimplePointEmitter::kSpreadSphere);
        if (nextWaypoint->IsWater())
        {
            trailEmitter.SetRate(v * 8.0f + 75.0f);
            trailEmitter.SetVelocity(facing * (v / 8.0f), v / 4.0f + 2.0f * radius,
                                     cpeSimplePointEmitter::kSpreadSphere);
        }
        else
        {
            trailEmitter.SetRate(v * 4.0f + 10.0f);
            trailEmitter.SetVelocity(trailEmitter.GetEmitVelocity(), 2.0f * radius,
                                     cpeSimplePointEmitter::kSpreadSphere);
        }
        trailEmitter.SetParticleScale(0.35f);
        trailEmitter.SetParticleBaseColor(kWakeColor);
        return;
    }
    const uint32_t dust = world != nullptr ? world->GetDustColor() : 0u;
    if (dust == 0u)
    {
        return;
    }
    trailEmitter.SetRate(v * 1.5f);
    trailEmitter.SetPosition(position, radius * 0.5f, cpeSimplePointEmitter::kSpreadSphere);
    trailEmitter.SetVelocity(facing * (-v / 4.0f) + cVector{0.0f, 0.0f, -10.0f}, v / 3.0f + 5.0f,
                             cpeSimplePointEmitter::kSpreadSphere);
    trailEmitter.SetParticleScale(0.8f);
    trailEmitter.SetParticleBaseColor(dust);
}

void ceBug::ShowText(const cString& text, float duration, float delay, float pause)
{
    if (!HasLevel() || IsMenuType())
    {
        return;
    }
    floatingText->SetText(text);
    // Centred 12 x 12 glyphs, 0.3 cells apart, one glyph height a line; transparent until the
    // frame update fades it in.
    floatingText->SetStyle(cText::kAlignCentre, 12.0f, 12.0f, 0.3f, side == 1 ? kTextTopEnemy : kTextTopPlayer,
                           kTextBottom, 0.0f);
    textDuration = duration;
    textTime = -delay;
    textPause = pause;
}
