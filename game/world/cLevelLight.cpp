// The level's light: setlight's blend, stepped by Update and pushed to the scene.
#include "engine/core/cJobHandler.h"
#include "engine/graphics/cRenderer.h"
#include "game/entities/ceLight.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

namespace
{
// The float value of pi / 180.
constexpr float kDegreesToRadians = 0.01745329238474369f;
constexpr const char* kSunName = "Light";
}  // namespace

void cLevel::StepLight(float dt)
{
    // A zero duration means no blend is running, so nothing is pushed again.
    if (transitionDuration == 0.0f)
    {
        return;
    }
    transitionElapsed += dt;
    // Ends exactly once, on the target itself (the colour blend never reaches it).
    if (transitionElapsed > transitionDuration)
    {
        // The target becomes the current light and the duration drops to zero before ApplyLight,
        // so the last push shows the target unblended.
        currentLight = targetLight;
        transitionElapsed = 0.0f;
        transitionDuration = 0.0f;
    }
    ApplyLight();
}

void cLevel::ApplyLight()
{
    cLightSetting shown = currentLight;
    if (transitionDuration != 0.0f)
    {
        // The share is elapsed over duration: 3 s into a 4 s blend gives 0.75. StepLight ends the
        // blend once elapsed exceeds duration, so its pushes never go past 1.
        shown = cLightSetting::Blend(currentLight, targetLight, transitionElapsed / transitionDuration);
    }
    if (cGameWorld* world = FindWorld())
    {
        world->SetFogColor(shown.fogColor);
        world->SetFogStart(shown.fogStart);
        if (auto* sun = dynamic_cast<ceLight*>(world->FindChild(kSunName)))
        {
            sun->GetLight().color = shown.lightColor;
            sun->GetLight().intensity = shown.intensity;
            sun->GetLocalMatrix().SetRotation(shown.angleX * kDegreesToRadians, shown.angleY * kDegreesToRadians,
                                              shown.angleZ * kDegreesToRadians);
        }
    }
    const cJobHandler* jobs = cJobHandler::Get();
    if (jobs != nullptr && jobs->IsJobThread())
    {
        // On a job thread the renderer is left alone. The flag makes a later Update call
        // ApplyLight again, which works out the light afresh and sets the ambient then; fog and
        // sun are already written above.
        ambientPending.store(true);
        return;
    }
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        renderer->SetAmbientModulation(shown.ambientColor);
    }
}
