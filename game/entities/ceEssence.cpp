/*
 * Runs an orb from growing in, through spinning and pulsing, to a fading flight that ends in its
 * removal. Each Update calls Grow, Spin and Fly in that order before the sphere's own update, so
 * the glow is sized from the size just grown. SendTo only records a flight; Fly carries it out
 * over later steps, and a flightDuration of 0 stands for no flight.
 */
#include "game/entities/ceEssence.h"

#include <cmath>

#include "engine/core/cQorrin.h"
#include "engine/graphics/cSprite.h"
#include "source/base/FloatMath.h"

namespace
{

constexpr float kCoreTurnRate = 3.1415927f;
constexpr float kGlowTurnRate = 1.5707963f;

}  // namespace

ceEssence::ceEssence()
{
    SetTag("ESSENCE");
    SetRadius(1.0f);
    random.state = cQorrin::GetTickCount();
}

cBody* ceEssence::Spawn(const cString& spawnName)
{
    ceEssence* spawned = QNEW ceEssence();
    spawned->SetName(spawnName);
    return spawned;
}

void ceEssence::Init()
{
    coreSprite = QNEW cSprite();
    coreSprite->SetMaterialByName("SYSTEM/xblended");
    coreSprite->SetTextureByName("particles/essence_01", 0);
    coreSprite->SetColor(0xFF000000u | kCoreColor);
    coreSprite->SetSize(0.0f, 0.0f);
    glowSprite = QNEW cSprite();
    glowSprite->SetMaterialByName("SYSTEM/xblended");
    glowSprite->SetTextureByName("GUI/gizmos/glow_star_01", 0);
    glowSprite->SetColor(0xFF000000u | kGlowColor);
    glowSprite->SetSize(0.0f, 0.0f);
    targetSize = kGrownSize;
    SetRadius(kRadius);
    // Movable without mass: the physics step skips every contact of such a body, so an orb
    // glides through bugs. Made unmovable it would count as a wall and shove them aside.
    SetMass(0.0f);
    AddToGroup("Essences");
    AddModel(coreSprite);
    AddModel(glowSprite);
    cpSphere::Init();
    // Orbs are a passing effect: never written to world files or saved games (the physics
    // entity's Init marks bodies saveable).
    SetNotSaveable();
}

void ceEssence::SendTo(const cVector& to)
{
    start = GetPosition();
    destination = to;
    // A nonzero duration is what starts the flight. Calling again in mid-flight restarts it from
    // the current position, with the fade back near opaque.
    flightDuration = kFlightDuration;
    flightTime = 0.0f;
}

void ceEssence::Update(float step, float frameTime)
{
    Grow(step);
    Spin(step);
    Fly(step);
    cpSphere::Update(step, frameTime);
}

void ceEssence::Grow(float dt)
{
    if (size != targetSize)
    {
        // Closes a share of the remaining gap, so growth slows towards the end: with dt 0.05 and a
        // target of 10, size goes 0, 1, 1.9.
        size += (targetSize - size) * dt * 2.0f;
    }
    if (coreSprite != nullptr)
    {
        coreSprite->SetSize(size, size);
    }
}

void ceEssence::Spin(float dt)
{
    if (coreSprite != nullptr)
    {
        coreSprite->AddRotation(kCoreTurnRate * dt);
    }
    if (glowSprite != nullptr)
    {
        glowSprite->AddRotation(-kGlowTurnRate * dt);
        // Swings between one and two times the orb's size, 10 to 20 when grown, following the
        // glow's own rotation.
        const float glowSize = size * (1.5f + 0.5f * std::sin(glowSprite->GetRotation()));
        glowSprite->SetSize(glowSize, glowSize);
    }
}

void ceEssence::Fly(float dt)
{
    if (flightDuration == 0.0f)
    {
        return;
    }
    flightTime += dt;
    if (flightTime > flightDuration)
    {
        flightDuration = 0.0f;
        flightTime = 0.0f;
        SetPosition(destination);
        Kill();
        return;
    }
    const float t = flightTime / flightDuration;
    SetPosition(start * (1.0f - t) + destination * t);
    // The colour constants keep their top byte 0 so that alpha can be or-ed in. At 1.5 seconds t
    // is 0.5, 127.5 truncates to 127 and the core becomes 0x7FFFFFFF.
    const uint32_t alpha = static_cast<uint32_t>(std::max(0, TruncateToInt((1.0f - t) * 255.0f))) << 24;
    if (coreSprite != nullptr && coreSprite->GetColor() != (alpha | kCoreColor))
    {
        coreSprite->SetColor(alpha | kCoreColor);
    }
    if (glowSprite != nullptr && glowSprite->GetColor() != (alpha | kGlowColor))
    {
        glowSprite->SetColor(alpha | kGlowColor);
    }
}
