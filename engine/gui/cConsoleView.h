#pragma once
// The on-screen face of the engine console: while the console is open it
// draws the sixteen newest log lines and below them the prompt (the current
// module's name and tag, the line being typed and a blinking "_"), in fixed
// pitch from the atlas "fonts/system". The display creates it right after the
// GUI root, hands it the console and adds it to the root; nothing is drawn
// while the console is closed. It reads the console's ring under the
// console's lock, since the job thread logs into it. Script commands:
// "fontsize w h", "colors top bottom" (hexadecimal ARGB), "blinkdelay s".
#include "engine/gui/cInterfaceObject.h"

#include <cstdint>

class cConsole;
class cModel;

class cConsoleView : public cInterfaceObject
{
public:
    enum eCommand : int32_t { kFontSize = 0, kColors = 1, kBlinkDelay = 2 };
    static constexpr int kLogRows = 16;
    static constexpr int kRows = kLogRows + 1;  // and the prompt
    static constexpr int kMaxGlyphs = 2048;
    static constexpr int kMaxRowBytes = 255;
    static constexpr float kPitch = 0.7f;  // of the quad width; neighbouring quads overlap
    static constexpr float kMinBlinkDelay = 0.01f;

    // Kind "ConsoleView", tag "CONSOLEVIEW", name "ConsoleView", priority 3500 (between
    // the middle and the top fader), mouse transparent, inactive.
    cConsoleView();

    // Every command, known or not, marks the view dirty.
    void ExecuteCommand(const cCommand& command) override;
    // The blink, then the rows when there is a console (open: shown, closed: inactive and
    // empty), then the widget's update.
    void Update(float step, float frameTime) override;
    // Once per interpreter for the tag.
    void RegisterWidgetCommands() override;
    // Commands, the model ("SYSTEM/blendedgui", "fonts/system" on stage 0), dirty.
    void CreateGraphics() override;
    // The model goes with the body's models.
    void ReleaseGraphics() override;
    // Room for 2048 glyphs; never clears dirty, the rows are built by every update.
    void Layout() override;

    // Not owned.
    void SetConsole(cConsole* newConsole);
    cConsole* GetConsole() const { return console; }
    cModel* GetModel() const { return model; }

    void SetCharacterSize(float newWidth, float newHeight);
    float GetCharacterWidth() const { return characterWidth; }
    float GetCharacterHeight() const { return characterHeight; }
    void SetColors(uint32_t top, uint32_t bottom);
    uint32_t GetTopColor() const { return topColor; }
    uint32_t GetBottomColor() const { return bottomColor; }
    // Below 0.01 (or not a number) becomes 0.01.
    void SetBlinkDelay(float seconds);
    float GetBlinkDelay() const { return blinkDelay; }
    float GetBlinkTimer() const { return blinkTimer; }
    int GetRowCount() const { return rowCount; }

private:
    void AdvanceBlink(float step);
    void MakeRoom();
    void BuildRows();
    // Appends the row's quads; false (nothing built) when they would not fit.
    bool BuildRow(int row, const char* bytes, int length, int& glyphs);

    cModel* model = nullptr;
    cConsole* console = nullptr;
    int32_t rowCount = 5;
    float characterWidth = 16.0f;
    float characterHeight = 24.0f;
    float blinkTimer = 0.0f;
    float blinkDelay = 0.5f;
    uint32_t topColor = 0x00808080;
    uint32_t bottomColor = 0xFFFFFFFF;
};
