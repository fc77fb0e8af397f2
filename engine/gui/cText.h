#pragma once
// The text widget: a byte string laid out as one quad per glyph cut from a
// font's 16 x 16 atlas, with proportional widths, word wrap at the widget's
// width, per-line alignment, a two-colour vertical gradient and a timed colour
// fade. Every caption, counter, hint and floating text is one. Texts may carry
// codes: "#C" / "#c" + a letter set the top / bottom colour's RGB, "#O" / "#o"
// + a digit its alpha, "#" + any other byte shows that byte; the three bytes
// 0xFF, b1, b2 are the one glyph (b1 - 129) x 128 + b2. Layout never reads past
// the end of the text: a code or a glyph cut short by the end ends the text.
// Glyphs without a cell in the atlas (outside 0..255) are skipped.
#include "engine/gui/cInterfaceObject.h"
#include "source/base/cString.h"
#include "source/base/cVector.h"

#include <cstdint>

class cFont;
class cModel;
class cRectangle;

// Final: its idle test below knows exactly what its Update does.
class cText final : public cInterfaceObject
{
public:
    enum eAlignment : int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };
    // The plate light texts over pictures and the world stand on: dark enough that a light
    // caption reaches 4.5:1 even over white.
    static constexpr uint32_t kReadingPlate = 0xCC000000;

    // Tag "TEXT", the model (one subset, position, colour and uv) added to the body, dirty.
    cText();
    ~cText() override;

    // The colour fade, then the widget's update.
    void Update(float step, float frameTime) override;
    // Hidden, alive, neither fading nor moving: Update changes nothing.
    bool IsUpdateIdle() const override { return hidden && !dead && fadeDuration == 0.0f && IsMoveIdle(); }
    // Rebuilds every glyph quad and the measured extent.
    void Layout() override;

    // An equal text changes nothing; another one is stored and laid out at the next update.
    void SetText(const cString& newText);
    const cString& GetText() const { return text; }
    // The GUI root's font of that name, loaded when the table lacks it; the model draws
    // its atlas with "SYSTEM/blendedgui". Nothing without a GUI root.
    void SetFont(const cString& fontName);
    cFont* GetFont() const { return font; }

    // All seven at once; switches proportional widths on.
    void SetStyle(int newAlignment, float newCharacterWidth, float newCharacterHeight, float newLetterSpacing,
                  uint32_t newTopColor, uint32_t newBottomColor, float newLineSpacing);
    void SetColors(uint32_t top, uint32_t bottom);
    // Linear fade of both colours from the present ones; a text faded to two transparent
    // colours is hidden at the end, any other fade leaves it shown. A duration that is not
    // above 0 takes the targets at once.
    void FadeColors(uint32_t topTarget, uint32_t bottomTarget, float duration);
    bool IsFading() const { return fadeDuration != 0.0f; }
    // The two lines past the body's fields that Update reads of an idle text (its move and its
    // fade), for an owner that updates many texts and asks for them a few turns ahead.
    void PrefetchUpdateFields() const
    {
        __builtin_prefetch(&moveDelay);
        __builtin_prefetch(&fadeDuration);
    }

    // Single fields; each marks the text dirty.
    void SetCharacterSize(float newWidth, float newHeight);
    void SetLetterSpacing(float cells);
    void SetLineSpacing(float lines);
    void SetAlignment(int newAlignment);
    void SetProportional(bool on);
    // Added to every vertex; not marked dirty, shows at the next layout.
    void SetOffset(const cVector& newOffset) { offset = newOffset; }
    // A dark plate drawn behind the glyphs, so that the text reads over any picture or
    // world behind it: the laid-out glyphs' extent grown by margin on every side, in argb
    // with its alpha scaled by the text's own (a fading text takes its plate along); argb 0
    // takes it away. A world text (y up, set before the plate) gets it too, facing the camera
    // with it.
    void SetPlate(uint32_t argb, float margin);
    uint32_t GetPlateColor() const { return plateColor; }
    cRectangle* GetPlate() const { return plate; }

    float GetCharacterWidth() const { return characterWidth; }
    float GetCharacterHeight() const { return characterHeight; }
    float GetLetterSpacing() const { return letterSpacing; }
    float GetLineSpacing() const { return lineSpacing; }
    int GetAlignment() const { return alignment; }
    bool IsProportional() const { return proportional; }
    uint32_t GetTopColor() const { return topColor; }
    uint32_t GetBottomColor() const { return bottomColor; }
    const cVector& GetOffset() const { return offset; }
    cModel* GetModel() const { return model; }
    // A text in the world that faces the camera whatever its parent does: it stands at the
    // parent's origin, its place (x, y) taken along the camera's right and up, unturned and
    // unscaled by the parent (a turned bug's text read mirrored, upside down or edge on).
    void SetFacesCamera(bool on);
    bool FacesCamera() const { return facesCamera; }
    void UpdateTransform(const cMatrix& parentWorld, bool markForDrawing) override;

    // The extent of the glyphs built by the last layout (y-down, in both orientations).
    float GetTextWidth() const { return textWidth; }
    // Where the first glyph's cell starts (the widget's width when nothing is laid out).
    float GetTextLeft() const { return textLeft; }
    float GetTextHeight() const { return textHeight; }
    // Glyph quads built by the last layout.
    int GetGlyphCount() const { return glyphCount; }

private:
    struct cLineMeasure
    {
        int glyphs;
        float width;
    };
    class cReader;

    float GlyphWidth(int glyph) const;
    float Advance(int glyph) const;
    cLineMeasure MeasureLine(int firstGlyph, const cReader& from) const;
    // Writes quad `index`; the pen is where the glyph's visible part starts.
    void EmitGlyph(int index, int glyph, float pen, int line, uint32_t top, uint32_t bottom);
    void LayoutPlate();

    cString text;
    cFont* font = nullptr;
    float characterWidth = 16.0f;
    float characterHeight = 24.0f;
    float letterSpacing = 0.125f;
    float lineSpacing = 0.0f;
    uint32_t topColor = 0xFFFFFFFF;
    uint32_t bottomColor = 0xFFFFFFFF;
    int32_t alignment = kAlignLeft;
    bool proportional = true;
    bool facesCamera = false;
    cModel* model = nullptr;
    cRectangle* plate = nullptr;
    uint32_t plateColor = 0;
    float plateMargin = 0.0f;
    // The plate's corner by the last layout (where it hangs from, for a y-up text).
    cVector plateCorner;
    float textLeft = 0.0f;
    cVector offset;
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
    uint32_t fadeStartTop = 0;
    uint32_t fadeStartBottom = 0;
    uint32_t fadeTargetTop = 0;
    uint32_t fadeTargetBottom = 0;
    float textWidth = 0.0f;
    float textHeight = 0.0f;
    int glyphCount = 0;
};
