#include "game/app/cLoadScreen.h"

#include "engine/core/cQorrin.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRectangle.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cmatBlur.h"
#include "engine/gui/cInterface.h"
#include "source/base/cMatrix.h"
#include "source/base/cVector.h"

namespace
{
constexpr float kVirtualHeight = 1200.0f;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
}  // namespace

cLoadScreen::cLoadScreen()
{
    CreateLayer();
    CreateBlur();
    CreateRectangle();
    CreateAnt();
}

cLoadScreen::~cLoadScreen()
{
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        renderer->GetLayers().RemoveValue(layer);
    }
    layer->ClearBodies();
    delete layer;
    delete ant;
    if (rectangleBody != nullptr)
    {
        // Handed back by the GUI root; the body deletes the rectangle and so drops its hold.
        if (cInterface* gui = cInterface::GetCurrent())
        {
            gui->RemoveBody(rectangleBody);
        }
        delete rectangleBody;
    }
    else
    {
        delete rectangle;
    }
    // The next loading screen (a display reset) registers the name again.
    cResourceManager* resources = cResourceManager::Get();
    if (blur != nullptr && blur->IsManaged() && resources != nullptr)
    {
        resources->DestroyMaterial(blur, false);
    }
    else
    {
        delete blur;
    }
}

void cLoadScreen::SetShown(bool on)
{
    shown = on;
    layer->SetVisible(on);
    ShowRectangle(on);
}

void cLoadScreen::ShowRectangle(bool on)
{
    // The hidden layer still grabs the back buffer each frame, so the blur follows the
    // battle's own picture: added over the screen outside a load, it would wash the battle
    // out and burn the sky white. It stays in the GUI root, hidden.
    if (rectangleBody != nullptr)
    {
        rectangleBody->SetHidden(!on);
    }
}

void cLoadScreen::CreateLayer()
{
    layer = QNEW cLayer();
    layer->SetName("LoadScreen");
    layer->SetPriority(kPriority);
    layer->SetVisible(false);
    layer->SetClearColor(kGroundColor);
    layer->SetLinearFog(kFogStart, kFogEnd, kGroundColor);
    layer->EnableBodyUpdates();
    if (cRenderer* renderer = cRenderer::GetRenderer())
    {
        renderer->AddLayer(layer);
        renderer->SortLayers();
    }
}

void cLoadScreen::CreateBlur()
{
    blur = QNEW cmatBlur();
    cResourceManager* resources = cResourceManager::Get();
    if (resources == nullptr)
    {
        return;
    }
    resources->AddMaterial(blur, kBlurName);
    if (!blur->IsManaged())
    {
        // The name was taken (the manager logged it and adopted the material as a child).
        blur = nullptr;
        return;
    }
    blur->Setup();
    layer->SetRenderTarget(blur->FindLocalTexture("rt"));
}

void cLoadScreen::CreateRectangle()
{
    rectangle = QNEW cRectangle();
    rectangle->SetColors(kWhite, kWhite, kWhite, kWhite);
    cRenderer* renderer = cRenderer::GetRenderer();
    float width = renderer != nullptr ? float(renderer->GetVirtualWidth()) : 0.0f;
    rectangle->SetSize(width, kVirtualHeight);
    rectangle->Rebuild();
    rectangle->SetMaterialByName(kBlurName);
    if (cInterface* gui = cInterface::GetCurrent())
    {
        rectangleBody = gui->AddModel(rectangle);
    }
    ShowRectangle(false);
}

void cLoadScreen::CreateAnt()
{
    ant = QNEW cAnimatedObject();
    ant->LoadModel(kAntScale, kBlack, kAntModel);
    ant->LoadAnimation(0, true, 1.0f, kAntWalk);
    // Recursive: every part of the tree and the object's own track.
    ant->SetAnimationSpeed(0, kAntSpeed);
    ant->SetAnimation(0);
    ant->SetMaterialByName(kAntMaterial);
    ant->ClearTextures();

    // A quarter turn about the vertical axis, standing in front of the camera.
    cMatrix placement;
    placement.SetRow(0, cVector{0.0f, 0.0f, -1.0f});
    placement.SetRow(1, cVector{0.0f, 1.0f, 0.0f});
    placement.SetRow(2, cVector{1.0f, 0.0f, 0.0f});
    placement.SetRow(3, cVector{0.0f, -4.0f, 50.0f});
    ant->SetLocalMatrix(placement);
    layer->AddBody(ant);
}
