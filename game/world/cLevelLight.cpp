// The level's light: setlight's blend, stepped by Update and pushed to the scene.
#include "engine/core/cQorrin.h"
#include "engine/graphics/cRenderer.h"
#include "game/world/cLevel.h"

void cLevel::StepLight(float dt)
{
    if (transitionDuration == 0.0f)
    {
        return;
    }
    transitionElapsed += dt;
    // Ends exactly once, on the target itself (the colour blend never reaches it).
    if (transitionElapsed > transitionDuration)
    {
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
        shown = cLightSetting::Blend(currentLight, targetLight, transitionElapsed / transitionDuration);
    }
    cQorrin* application = cQorrin::Get();
    if (application != nullptr && application->GetRenderer() != nullptr)
    {
        application->GetRenderer()->SetAmbientModulation(shown.ambientColor);
    }
}

void cLevel::PlaceStartObjects()
{
    ApplyLight();
}
