#pragma once
// A running game on the editor's fixture world (editorworld.qsc beside this file: the
// waypoints "Level" and "Way1", the gate "Start1", the light "Sun"; the waypoint "Gate" is
// put under "Level" by the fixture, since world scripts make direct children only), with the
// real editor from the application's factory, a headless display, the fake clock and the
// real job thread. Every message for the external editor is recorded. Input goes through the
// HUD's listener, as the GUI root sends it; the mouse is placed through the GUI root so the
// world's frame reads it. Loads poll a condition with a generous real-time bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/cLayer.h"
#include "engine/graphics/cRenderer.h"
#include "engine/gui/cInterface.h"
#include "game/app/cGame.h"
#include "game/editor/cEditor.h"
#include "game/editor/cEditorObject.h"
#include "game/entities/ceGrid.h"
#include "engine/gui/cRadialPoly.h"
#include "game/entities/ceCamera.h"
#include "game/entities/ceMouseRayCast.h"
#include "game/entities/ceWayPoint.h"
#include "game/world/cGameInterface.h"
#include "game/world/cGameWorld.h"
#include "source/base/cMatrix.h"
#include "tests/game/app/GameTestSupport.h"

// The game with its messages to the editor kept (none leave the process: no editor links).
class cRecordingGame : public cGame
{
public:
    struct cSent
    {
        std::string name;
        std::string data;
    };

    void SendToEditor(const cString& messageName, const void* data, int length) override
    {
        sent.push_back({messageName.GetText(), std::string(static_cast<const char*>(data), size_t(length))});
        cGame::SendToEditor(messageName, data, length);
    }

    std::vector<cSent> sent;
};

class cEditorTest : public cGameTest
{
protected:
    static constexpr int kStepMs = 10;

    void SetUp() override
    {
        MakeFolder(folder / "Data/Worlds");
        MakeUserFolder();
        WriteTextFile(folder / "Data/Worlds/editorworld.qsc",
                      ReadTextFile(std::string(QORRIN_SOURCE_DIR) + "/tests/game/editor/editorworld.qsc"));
        Prepare(game);
        game.SetEditorFactory(&cEditor::Create);
        game.Start();
        editor = static_cast<cEditor*>(game.GetEditor());
        world = game.GetWorld();
        ASSERT_NE(editor, nullptr);
        game.Execute("LoadWorld \"editorworld\"");
        ASSERT_TRUE(TickUntil([&] { return game.GetState() == cGame::kStateWorldRunning && !game.IsLoadPending(); }));
        ASSERT_TRUE(world->IsBegun());
        cBody* level = world->FindEntity("Level");
        ASSERT_NE(level, nullptr);
        gate = QNEW ceWayPoint();
        gate->Attach(level, "Gate");
        gate->Init();
        // The mouse in window pixels maps to the virtual screen.
        if (cRenderer* renderer = cRenderer::GetRenderer())
        {
            cInterface::GetCurrent()->SetMouseMax(renderer->GetScreenWidth(), renderer->GetScreenHeight());
        }
    }

    template <typename Condition>
    bool TickUntil(Condition condition)
    {
        return TickUntilHolds(game, kStepMs, std::chrono::seconds(60), condition);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Tick(game, kStepMs);
        }
    }

    // Edit mode on, one frame so that the helpers exist, and the messages so far forgotten.
    void StartEditing()
    {
        Run("Editor/EditMode 1");
        Frames(2);
        ASSERT_NE(editor->GetSelectRay(), nullptr);
        game.sent.clear();
    }

    void Run(const std::string& line) { game.Execute(line.c_str()); }

    std::vector<cRecordingGame::cSent> SentNamed(const std::string& name) const
    {
        std::vector<cRecordingGame::cSent> found;
        for (const cRecordingGame::cSent& message : game.sent)
        {
            if (message.name == name)
            {
                found.push_back(message);
            }
        }
        return found;
    }

    std::vector<std::string> SentNames() const
    {
        std::vector<std::string> names;
        for (const cRecordingGame::cSent& message : game.sent)
        {
            names.push_back(message.name);
        }
        return names;
    }

    cEditorObject* Marker(const std::string& path) const { return editor->FindMarker(("EO_" + path).c_str()); }

    std::vector<std::string> SelectedNames() const
    {
        std::vector<std::string> names;
        for (cEditorObject* marker : editor->GetSelection())
        {
            names.push_back(marker->GetName().GetText());
        }
        return names;
    }

    // Where a world point shows on the virtual screen, as the picking ray casts it.
    cVector ScreenPointOf(const cVector& point) const
    {
        cRenderer* renderer = cRenderer::GetRenderer();
        const cVector p = TransformPoint(point, world->GetLayer()->GetView());
        const float k = std::tan(ceMouseRayCast::kHalfFieldOfView);
        const float aspect = float(renderer->GetScreenWidth()) / float(renderer->GetScreenHeight());
        const float sx = p.x / (2.0f * p.z);
        const float sy = p.y / (2.0f * p.z);
        return cVector{(sx / (k * aspect) + 0.5f) * float(renderer->GetVirtualWidth()),
                       (0.5f - sy / k) * cInterfaceObject::kVirtualHeight, 0.0f};
    }

    // The mouse to a virtual point, then frames until the world has read it and the ray hit it.
    void MoveMouse(const cVector& virtualPoint)
    {
        cRenderer* renderer = cRenderer::GetRenderer();
        const float width = float(renderer->GetScreenWidth());
        const float height = float(renderer->GetScreenHeight());
        const int x = int(std::lround(virtualPoint.x * width / float(renderer->GetVirtualWidth())));
        const int y = int(std::lround(virtualPoint.y * height / cInterfaceObject::kVirtualHeight));
        cInterface::GetCurrent()->SetWindowMouse(x, y);
        Send(kWidgetMouseMove, world->GetMousePosition().x, world->GetMousePosition().y);
        Frames(3);
    }

    void MoveMouseOver(cEditorObject* marker) { MoveMouse(ScreenPointOf(marker->GetPosition())); }

    // One event through the HUD's listener, as the GUI root delivers it.
    void Send(int event, float a, float b = 0.0f)
    {
        cGameInterface* hud = world->GetHUD();
        ASSERT_NE(hud->GetListener(), nullptr);
        hud->GetListener()->OnEvent(hud, event, 0, a, b, 0);
    }

    void Click(int button)
    {
        Send(kWidgetMouseDown, float(button));
        Send(kWidgetMouseUp, float(button));
    }

    void Key(int key)
    {
        Send(kWidgetKeyDown, float(key));
        Send(kWidgetKeyUp, float(key));
    }

    int CountConsoleLinesContaining(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : ShownLines(game.GetConsole()))
        {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    cRecordingGame game;
    cEditor* editor = nullptr;
    cGameWorld* world = nullptr;
    cBody* gate = nullptr;
};
