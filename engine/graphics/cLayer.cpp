#include "engine/graphics/cLayer.h"

#include "engine/graphics/cBody.h"
#include "engine/graphics/cRenderer.h"

namespace
{
constexpr float kFieldOfView = 1.0471976f;  // 60 degrees
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 1000.0f;
}  // namespace

cLayer::cLayer()
{
    SetPriority(1000);
    projection.SetPerspective(kFieldOfView, 1.6f, kNearPlane, kFarPlane);
}

cLayer::~cLayer()
{
    DeleteMadeBodies();
    madeBodies.Free();
    bodies.Free();
}

void cLayer::DeleteMadeBodies()
{
    // Every entry is a live body in the list: RemoveBody and ClearBodies keep it so.
    for (cBody* body : madeBodies)
    {
        delete body;
    }
    madeBodies.Clear();
}

void cLayer::Update(float dt)
{
    cRenderer* renderer = cRenderer::GetRenderer();
    if (projectionMode == kProjectionFollowScreen && renderer != nullptr && renderer->GetScreenHeight() != 0)
    {
        float aspect = float(renderer->GetScreenWidth()) / float(renderer->GetScreenHeight());
        projection.SetPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);
    }
    if (paused)
    {
        dt = 0.0f;
    }
    if (!updateBodies || !visible)
    {
        return;
    }
    // Over the raw slots: a body removed by another's update leaves a hole, and none is skipped.
    for (int i = 0; i < bodies.GetSlotCount(); ++i)
    {
        if (cBody* body = bodies.GetSlot(i))
        {
            body->Update(dt, dt);
        }
    }
    const cMatrix identity;
    for (int i = 0; i < bodies.GetSlotCount(); ++i)
    {
        if (cBody* body = bodies.GetSlot(i))
        {
            body->UpdateTransform(identity, true);
        }
    }
}

void cLayer::SetOrthographic(float offsetX, float width, float height, float offsetY)
{
    for (float& element : projection.m)
    {
        element = 0.0f;
    }
    projection.At(0, 0) = 2.0f / width;
    projection.At(1, 1) = -2.0f / height;
    projection.At(2, 2) = 0.0005f;
    projection.At(3, 0) = (2.0f * offsetX - width) / width;
    projection.At(3, 1) = (height - 2.0f * offsetY) / height;
    projection.At(3, 2) = 0.5f;
    projection.At(3, 3) = 1.0f;
    view.SetIdentity();
    projectionMode = kProjectionFixed;
}

void cLayer::AddBody(cBody* body)
{
    if (body != nullptr)
    {
        bodies.Add(body);
    }
}

void cLayer::RemoveBody(cBody* body)
{
    bodies.RemoveValue(body);
    madeBodies.RemoveValue(body);
}

void cLayer::RemoveBodies(std::span<cBody* const> gone)
{
    bodies.RemoveInOrder(gone);
    if (madeBodies.GetCount() > 0)
    {
        madeBodies.RemoveInOrder(gone);
    }
}

void cLayer::ClearBodies()
{
    // Mended: the bodies AddModel made have no other owner; they used to be kept as addresses
    // the destructor later compared against bodies added after the clear.
    DeleteMadeBodies();
    bodies.Clear();
}

cBody* cLayer::AddModel(cModel* model)
{
    auto* body = QNEW cBody;
    body->AddModel(model);
    bodies.Add(body);
    madeBodies.Add(body);
    return body;
}

void cLayer::SetRenderTarget(cTexture* texture)
{
    target = texture;
    grab = texture != nullptr;
}

void cLayer::SetLinearFog(float start, float end, uint32_t argb)
{
    fogType = kFogLinear;
    fogStart = start;
    fogEnd = end;
    fogColor = argb;
}

void cLayer::SetExponentialFog(float density, uint32_t argb)
{
    fogType = kFogExponential;
    fogDensity = density;
    fogColor = argb;
}
