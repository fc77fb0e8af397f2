/*
 * Turns the console's text into one textured quad per byte and rebuilds them all in every update
 * while the console is open. CreateGraphics makes the single model the other methods work on.
 * Update then moves the blink timer and, with both a console and a model at hand, either calls
 * BuildRows or empties the model. BuildRows passes one running glyph count through BuildRow for
 * the log rows and the prompt, and finally sets the drawn counts from it. Script commands end in
 * the same setters that code calls.
 */
#include "engine/gui/cConsoleView.h"

#include "engine/core/cCommand.h"
#include "engine/core/cConsole.h"
#include "engine/core/cInterpreter.h"
#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cModel.h"

#include <cmath>

namespace
{
// The numbers after each name stand in the order in which ExecuteCommand reads them with GetArg.
constexpr cInterpreter::cPrototype kCommands[] = {
    {cConsoleView::kFontSize, "fontsize 16 24"},
    {cConsoleView::kColors, "colors 00808080 FFFFFFFF"},
    {cConsoleView::kBlinkDelay, "blinkdelay 0.5"},
};

// The atlas is 16 by 16 glyphs, so one cell spans a sixteenth of the texture each way.
constexpr float kCell = 1.0f / 16.0f;
constexpr const char* kFontTexture = "fonts/system";
}  // namespace

cConsoleView::cConsoleView()
{
    SetKind("ConsoleView");
    SetTag("CONSOLEVIEW");
    SetName("ConsoleView");
    SetPriority(3500);
    mouseTransparent = true;
    active = false;  // nothing is drawn until the console opens
}

void cConsoleView::RegisterWidgetCommands()
{
    cInterpreter* interpreter = cInterpreter::Get();
    if (interpreter == nullptr || interpreter->HasCommands(GetTag()))
    {
        return;
    }
    interpreter->AddCommands(this, kCommands);
}

void cConsoleView::ExecuteCommand(const cCommand& command)
{
    switch (command.GetId())
    {
    case kFontSize:
        SetCharacterSize(command.GetArg(0).GetFloat(), command.GetArg(1).GetFloat());
        break;
    case kColors:
        SetColors(command.GetArg(0).GetUnsigned(), command.GetArg(1).GetUnsigned());
        break;
    case kBlinkDelay:
        SetBlinkDelay(command.GetArg(0).GetFloat());
        break;
    default:
        break;
    }
    dirty = true;
}

void cConsoleView::CreateGraphics()
{
    RegisterWidgetCommands();
    // A repeated call keeps the model it already has, so it is added to the body only once.
    if (model == nullptr)
    {
        model = QNEW cModel();
        model->SetVertexFormat(kVertexColorUv);
        model->EnsureSubsets(1);
        model->SetMaterialByName("SYSTEM/blendedgui");
        // Its own texture record: the file is found through the disk's case folding.
        model->SetTextureByName(kFontTexture, 0);
        AddModel(model);
    }
    dirty = true;
    cInterfaceObject::CreateGraphics();
}

void cConsoleView::ReleaseGraphics()
{
    // Asked before the base releases its graphics, since the answer may differ afterwards. The
    // pointer is dropped because the model goes with the body's models; Layout and Update then
    // skip their work on null.
    const bool owned = HasGraphics();
    cInterfaceObject::ReleaseGraphics();
    if (owned)
    {
        model = nullptr;
    }
}

void cConsoleView::MakeRoom()
{
    model->SetVertexFormat(kVertexColorUv);
    model->SetIndexFormat(kIndex16);
    // The test is in bytes, the request in vertices: four for each of 2048 glyphs, 8192 in all.
    if (model->GetVertexCapacityBytes() < int(4 * kMaxGlyphs * sizeof(cColorUvVertex)))
    {
        model->SetVertexCapacity(4 * kMaxGlyphs);
    }
    if (cModelSubset* subset = model->GetSubset(0); subset == nullptr || subset->indexCapacity < 6 * kMaxGlyphs * 2)
    {
        model->SetSubsetIndexCapacity(0, 6 * kMaxGlyphs);
    }
}

void cConsoleView::Layout()
{
    // Dirty stays set: this runs at every transform update.
    if (model != nullptr)
    {
        MakeRoom();
    }
}

void cConsoleView::SetConsole(cConsole* newConsole)
{
    console = newConsole;
    dirty = true;
}

void cConsoleView::SetCharacterSize(float newWidth, float newHeight)
{
    characterWidth = newWidth;
    characterHeight = newHeight;
    dirty = true;
}

void cConsoleView::SetColors(uint32_t top, uint32_t bottom)
{
    topColor = top;
    bottomColor = bottom;
    dirty = true;
}

void cConsoleView::SetBlinkDelay(float seconds)
{
    // Written so that a value that is not a number fails the comparison and takes the minimum too.
    // The delay therefore stays above 0, which AdvanceBlink needs for its division and its loop.
    blinkDelay = seconds >= kMinBlinkDelay ? seconds : kMinBlinkDelay;
    dirty = true;
}

void cConsoleView::AdvanceBlink(float step)
{
    blinkTimer += step;
    // A step that is not a number, or endless, would keep the loop below from ending.
    if (!std::isfinite(blinkTimer))
    {
        blinkTimer = 0.0f;
    }
    // After a very long step fmod replaces up to thousands of subtractions. With a delay of 0.5
    // this starts above 512 seconds.
    if (blinkTimer > 1024.0f * blinkDelay)
    {
        blinkTimer = std::fmod(blinkTimer, blinkDelay);
    }
    // Brings the timer back to at most one delay: with a delay of 0.5, 1.2 becomes 0.7 and then
    // 0.2.
    while (blinkTimer > blinkDelay)
    {
        blinkTimer -= blinkDelay;
    }
}

void cConsoleView::Update(float step, float frameTime)
{
    AdvanceBlink(step);
    if (console != nullptr && model != nullptr)
    {
        if (console->IsOpen())
        {
            rowCount = kRows;
            active = true;
            BuildRows();
        }
        else
        {
            active = false;
            // Zero counts leave no text of the last open frame in the model.
            model->SetVertexCount(0, false);
            model->SetSubsetIndexCount(0, 0, false);
        }
    }
    cInterfaceObject::Update(step, frameTime);
}

void cConsoleView::BuildRows()
{
    MakeRoom();
    // Counts the quads written so far over all rows; BuildRow raises it and uses it as the place
    // for the next quad.
    int glyphs = 0;
    cString rowText;
    for (int row = 0; row < kLogRows; ++row)
    {
        // Row 15 is the newest line. The job thread may be rewriting a line: read it whole.
        console->Lock();
        const cConsoleLine* line = console->GetLine(kLogRows - row);
        rowText = line != nullptr ? cConsole::BuildDisplayText(line->level, line->text, line->moduleName,
                                                               line->moduleTag)
                                  : cString();
        console->Unlock();
        // A longer line shows its beginning.
        const int length = rowText.GetLength();
        BuildRow(row, rowText.GetText(), length < kMaxRowBytes ? length : kMaxRowBytes, glyphs);
    }

    cString prompt;
    if (cInterpreter* interpreter = cInterpreter::Get())
    {
        prompt = interpreter->GetCurrentModuleName() + "[" + interpreter->GetCurrentModuleTag() + "]>";
    }
    else
    {
        prompt = "[]>";
    }
    prompt += console->GetInputLine();
    // The "_" shows in the first half of each delay, so with 0.5 it is on for a quarter of a
    // second and off for the next.
    if (blinkTimer < blinkDelay / 2.0f)
    {
        prompt += "_";
    }
    // A longer prompt shows its end, where the typing happens.
    const int length = prompt.GetLength();
    const int shown = length < kMaxRowBytes ? length : kMaxRowBytes;
    // A prompt of 300 bytes starts at byte 45 and shows the last 255.
    BuildRow(kLogRows, prompt.GetText() + (length - shown), shown, glyphs);

    model->SetVertexCount(4 * glyphs, false);
    model->SetSubsetIndexCount(0, 6 * glyphs, false);
}

bool cConsoleView::BuildRow(int row, const char* bytes, int length, int& glyphs)
{
    // Rows that do not fit are skipped whole; later, shorter rows may still fit.
    if (glyphs + length >= kMaxGlyphs)
    {
        return false;
    }
    auto* vertices = reinterpret_cast<cColorUvVertex*>(model->GetVertexData());
    auto* indices = reinterpret_cast<uint16_t*>(model->GetSubsetIndexData(0));
    // Returning before the count is raised keeps the drawn counts in step with what was really
    // written.
    if (vertices == nullptr || indices == nullptr)
    {
        return false;
    }
    const float top = float(row) * characterHeight;
    const float bottom = top + characterHeight;
    for (int position = 0; position < length; ++position)
    {
        // Through uint8_t, because a plain char may be signed and bytes above 127 would then give
        // negative cells.
        const int byte = static_cast<uint8_t>(bytes[position]);
        // The step is 0.7 of the width but the quad keeps its full width: at 16 units, position 2
        // spans 22.4 to 38.4.
        const float left = characterWidth * float(position) * kPitch;
        const float right = left + characterWidth;
        // Column from the low four bits, row from the high four: byte 65 is column 1, row 4, so u
        // runs from 0.0625 to 0.125 and v from 0.25 to 0.3125.
        const float u0 = float(byte % 16) * kCell;
        const float v0 = float(byte / 16) * kCell;
        const float u1 = float(byte % 16 + 1) * kCell;
        const float v1 = float(byte / 16 + 1) * kCell;
        cColorUvVertex* quad = vertices + 4 * glyphs;
        quad[0] = cColorUvVertex{left, top, 0.0f, topColor, u0, v0};
        quad[1] = cColorUvVertex{right, top, 0.0f, topColor, u1, v0};
        quad[2] = cColorUvVertex{left, bottom, 0.0f, bottomColor, u0, v1};
        quad[3] = cColorUvVertex{right, bottom, 0.0f, bottomColor, u1, v1};
        // The first vertex number is at most 4 * 2046 = 8184, well within 16 bits.
        WriteQuadIndices(indices + 6 * glyphs, uint16_t(4 * glyphs));
        ++glyphs;
    }
    return true;
}
