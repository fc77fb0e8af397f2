// The battle world's camera control: zoom from the mouse height, the followed bug and the
// players' choice, the fog that goes with the zoom, and the orbit the camera flies.
#include <algorithm>
#include <cmath>

#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "game/entities/cGameContext.h"
#include "game/entities/ceBug.h"
#include "game/entities/ceCamera.h"
#include "game/entities/cePlayer.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "game/world/cLevel.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kFlatZoom = 1e-4f;
constexpr float kReferenceWidth = 1920.0f;
}  // namespace

void cGameWorld::UpdateCamera(float time)
{
    if (editorMode)
    {
        if (camera != nullptr)
        {
            camera->SetMode(ceCamera::kModeFree);
        }
        return;
    }
    const cGameContext* context = cGameContext::Get();
    if (context == nullptr || context->GetLevelModule() == nullptr || camera == nullptr)
    {
        return;
    }
    const cRenderer* renderer = cRenderer::GetRenderer();
    const int virtualWidth = renderer != nullptr ? renderer->GetVirtualWidth() : 0;
    // Mended: without a screen there is no aspect to scale by.
    if (virtualWidth <= 0)
    {
        return;
    }
    const float vw = float(virtualWidth);
    const float halfWidth = float(virtualWidth / 2);
    const bool reversed = context->IsLevelReversed();
    const bool twoPlayer = context->IsTwoPlayer();
    const float farDistance = maxCamDistance * kReferenceWidth / vw;
    const float mx = mousePosition.x;
    const float my = mousePosition.y;

    // The HUD hears whether a bug was followed when this step began: on the step that stops
    // following it stays slid out, and slides back on the next.
    const bool followedAtStart = followedBug != nullptr;
    if (followedBug != nullptr && IsFollowedTextEnding())
    {
        followedBug = nullptr;
    }
    const bool following = followedBug != nullptr;
    if (hud != nullptr)
    {
        hud->SetCinematic(followedAtStart);
    }

    if (!looking && !following && !menuMode)
    {
        targetDistance = minCamDistance + (farDistance - minCamDistance) * (0.75f + 0.2f * my / 1200.0f);
    }
    else
    {
        targetDistance = minCamDistance;
    }
    if (twoPlayer && !menuMode)
    {
        targetDistance = farDistance;
    }
    else if (players[0] != nullptr && players[0]->GetSelectedCard() != nullptr)
    {
        targetDistance = farDistance;
        if (hud != nullptr)
        {
            hud->SetCinematic(false);
        }
    }

    cameraDistance += (targetDistance - cameraDistance) * time * 1.5f;
    cVector bugPosition;
    if (following)
    {
        bugPosition = followedBug->GetPosition();
        // Up is -z: a flying bug moves the camera out.
        cameraDistance += ((minCamDistance - bugPosition.z) - cameraDistance) * time * 2.0f;
    }

    // Mended: a far distance equal to the near one gives no zoom instead of a division by zero.
    const float span = farDistance - minCamDistance;
    const float zoom = std::fabs(span) < kFlatZoom ? 0.0f : (cameraDistance - minCamDistance) / span;

    if (layer != nullptr)
    {
        // Mended: the level's light changes the fog colour after the world began; the sky
        // beyond the ground follows it, or the fogged far ground meets a sky of another colour.
        layer->SetClearColor(fogColor);
        if (fogType == 1)
        {
            const float shift = farDistance - maxCamDistance - 100.0f;
            layer->SetLinearFog(fogStart + shift + 150.0f * zoom * kReferenceWidth / vw,
                                fogEnd + shift + 100.0f * zoom * kReferenceWidth / vw, fogColor);
        }
        else
        {
            layer->DisableFog();
        }
    }

    camera->SetMode(ceCamera::kModeOrbitJump);

    cVector look{(mx - halfWidth) / vw * width, (600.0f - my) / 1200.0f * height, 0.0f};
    if (reversed)
    {
        look = look * -1.0f;
    }
    if (following)
    {
        const float x = std::clamp(bugPosition.x, offset.x - width / 2.0f, offset.x + width / 2.0f);
        look = cVector{x, bugPosition.y, 0.0f};
    }
    else if (menuMode)
    {
        look = cVector{30.0f, -30.0f, 0.0f};
    }

    targetYaw = 0.0f;
    if (zoom < 0.75f)
    {
        if (following)
        {
            targetYaw = (-bugPosition.x / width) * (0.75f - zoom) * maxYaw;
            if (reversed)
            {
                targetYaw = -targetYaw;
            }
        }
        else if (!menuMode)
        {
            targetYaw = -((mx - halfWidth) / vw) * (0.75f - zoom) * maxYaw;
        }
    }
    cameraYaw += (targetYaw - cameraYaw) * time * 1.5f;

    const cVector point = (!following && !menuMode) ? offset + look * (1.0f - zoom) : look * (1.0f - zoom);
    const cVector centre = camera->GetCentre();
    camera->SetCentre(centre + (point - centre) * (time * 1.5f));
    camera->SetDistance(cameraDistance);

    const float pitch = minAngle * (1.0f - zoom);
    // Mended: the yaw turns round the camera's own up, so a reversed side's half turn put the
    // camera under the ground (unless it looked level). A half turn round the world's up is
    // the pitch mirrored and the half turn: (pi - pitch, yaw + pi).
    camera->SetTarget(reversed ? cVector{kPi - pitch, cameraYaw + kPi, 0.0f} : cVector{pitch, cameraYaw, 0.0f});
    if (menuMode)
    {
        camera->SetTarget(cVector{0.95f, 0.74f, 0.0f});
    }
    camera->Update(time, time);
}
