#include "engine/gui/cText.h"

#include "engine/graphics/VertexFormat.h"
#include "engine/graphics/cModel.h"
#include "engine/graphics/cRectangle.h"
#include "engine/gui/cFont.h"
#include "engine/gui/cInterface.h"
#include "source/base/Color.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr uint8_t kCodeByte = '#';
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kWideGlyphByte = 0xFF;
constexpr int kBlank = ' ';
constexpr int kAtlasColumns = 16;
constexpr int kAtlasCells = kAtlasColumns * kAtlasColumns;
constexpr float kCell = 1.0f / float(kAtlasColumns);
// Up to this many quads 16-bit indices reach every vertex (4 per quad).
constexpr int kShortIndexGlyphs = 16384;
// A text longer than this shows its first glyphs only (96 MB of vertices already).
constexpr int kMaxGlyphs = 1 << 20;

// The RGB a "#C" / "#c" selector names; false for selectors that change nothing.
bool SelectorRgb(uint8_t selector, uint32_t own, uint32_t& rgb)
{
    switch (selector)
    {
    case '0': rgb = own; return true;
    case 'a': rgb = 0xFFFFFF; return true;
    case 'b': rgb = 0x4040FF; return true;
    case 'c': rgb = 0x00FFFF; return true;
    case 'g': rgb = 0x00FF00; return true;
    case 'k': rgb = 0x806050; return true;
    case 'm': rgb = 0xFF00FF; return true;
    case 'r': rgb = 0xFF0000; return true;
    case 'y': rgb = 0xFFFF00; return true;
    default: return false;
    }
}

// The alpha a "#O" / "#o" digit names; false for other bytes.
bool DigitAlpha(uint8_t digit, uint32_t own, int& alpha)
{
    switch (digit)
    {
    case '0': alpha = GetColorAlpha(own); return true;
    case '1': alpha = 0x40; return true;
    case '2': alpha = 0x80; return true;
    case '3': alpha = 0xC0; return true;
    case '4': alpha = 0xFF; return true;
    default: return false;
    }
}
}  // namespace

// Walks a text as the layout and the measure both see it: codes applied to the running
// colours, then glyphs and line feeds. Copies continue independently (the measure reads
// ahead on a copy, so its colours never leak into the layout).
class cText::cReader
{
public:
    enum eToken { kEnd, kGlyph, kLineBreak };

    cReader(const uint8_t* textBytes, int textLength, uint32_t ownTopColor, uint32_t ownBottomColor)
        : bytes(textBytes), length(textLength), ownTop(ownTopColor), ownBottom(ownBottomColor), top(ownTopColor),
          bottom(ownBottomColor)
    {
    }

    eToken Next(int& glyph)
    {
        for (;;)
        {
            if (position >= length)
            {
                return kEnd;
            }
            uint8_t byte = bytes[position];
            if (byte == kCodeByte)
            {
                if (!Remains(1))
                {
                    return End();
                }
                const uint8_t code = bytes[position + 1];
                if (code == 'C' || code == 'c' || ((code == 'O' || code == 'o') && Alpha(code) != 0))
                {
                    if (!Remains(2))
                    {
                        return End();
                    }
                    ApplyCode(code, bytes[position + 2]);
                    position += 3;
                    continue;
                }
                // Only the "#" goes: the byte after it is taken as it is, never as a code.
                ++position;
                byte = code;
            }
            if (byte == kLineFeed)
            {
                ++position;
                return kLineBreak;
            }
            if (byte == kWideGlyphByte)
            {
                if (!Remains(2))
                {
                    return End();
                }
                glyph = (int(bytes[position + 1]) - 129) * 128 + int(bytes[position + 2]);
                position += 3;
            }
            else
            {
                glyph = byte;
                ++position;
            }
            if (glyph >= 0 && glyph < kAtlasCells)
            {
                return kGlyph;
            }
        }
    }

    uint32_t TopColor() const { return top; }
    uint32_t BottomColor() const { return bottom; }

private:
    // Whether `count` bytes follow the one at the position.
    bool Remains(int count) const { return position + count < length; }

    // Mended: a code or wide glyph cut short by the end ends the text instead of reading on.
    eToken End()
    {
        position = length;
        return kEnd;
    }

    int Alpha(uint8_t code) const { return GetColorAlpha(code == 'O' ? top : bottom); }

    void ApplyCode(uint8_t code, uint8_t argument)
    {
        const bool upper = code == 'C' || code == 'O';
        uint32_t& color = upper ? top : bottom;
        const uint32_t own = upper ? ownTop : ownBottom;
        if (code == 'C' || code == 'c')
        {
            uint32_t rgb = 0;
            if (SelectorRgb(argument, own, rgb))
            {
                color = SetColorAlpha(GetColorAlpha(color), rgb);
            }
            return;
        }
        int alpha = 0;
        if (DigitAlpha(argument, own, alpha))
        {
            color = SetColorAlpha(alpha, color);
        }
    }

    const uint8_t* bytes;
    int length;
    int position = 0;
    uint32_t ownTop;
    uint32_t ownBottom;
    uint32_t top;
    uint32_t bottom;
};

cText::cText()
{
    SetTag("TEXT");
    modelsFollowSize = false;
    model = QNEW cModel();
    model->SetVertexFormat(kVertexColorUv);
    model->EnsureSubsets(1);
    AddModel(model);
    dirty = true;
}

cText::~cText() = default;

void cText::SetText(const cString& newText)
{
    if (text.Equals(newText))
    {
        return;
    }
    text = newText;
    dirty = true;
}

void cText::SetFont(const cString& fontName)
{
    cInterface* root = cInterface::GetCurrent();
    if (root == nullptr)
    {
        return;
    }
    cFont* found = root->GetFont(true, fontName);
    if (found == nullptr || found == font)
    {
        return;
    }
    font = found;
    model->SetTexture(font->GetTexture());
    model->SetMaterialByName("SYSTEM/blendedgui");
    dirty = true;
}

void cText::SetStyle(int newAlignment, float newCharacterWidth, float newCharacterHeight, float newLetterSpacing,
                     uint32_t newTopColor, uint32_t newBottomColor, float newLineSpacing)
{
    alignment = newAlignment;
    characterWidth = newCharacterWidth;
    characterHeight = newCharacterHeight;
    letterSpacing = newLetterSpacing;
    topColor = newTopColor;
    bottomColor = newBottomColor;
    lineSpacing = newLineSpacing;
    proportional = true;
    dirty = true;
}

void cText::SetColors(uint32_t top, uint32_t bottom)
{
    topColor = top;
    bottomColor = bottom;
    dirty = true;
}

void cText::FadeColors(uint32_t topTarget, uint32_t bottomTarget, float duration)
{
    Wake();
    fadeTargetTop = topTarget;
    fadeTargetBottom = bottomTarget;
    // No time to fade over (or none that is a number): the end of the fade at once.
    if (!(duration > 0.0f))
    {
        fadeDuration = 0.0f;
        fadeElapsed = 0.0f;
        SetColors(topTarget, bottomTarget);
        hidden = GetColorAlpha(topTarget) == 0 && GetColorAlpha(bottomTarget) == 0;
        return;
    }
    fadeStartTop = topColor;
    fadeStartBottom = bottomColor;
    fadeElapsed = 0.0f;
    fadeDuration = duration;
}

void cText::SetCharacterSize(float newWidth, float newHeight)
{
    characterWidth = newWidth;
    characterHeight = newHeight;
    dirty = true;
}

void cText::SetLetterSpacing(float cells)
{
    letterSpacing = cells;
    dirty = true;
}

void cText::SetLineSpacing(float lines)
{
    lineSpacing = lines;
    dirty = true;
}

void cText::SetAlignment(int newAlignment)
{
    alignment = newAlignment;
    dirty = true;
}

void cText::SetProportional(bool on)
{
    proportional = on;
    dirty = true;
}

void cText::Update(float step, float frameTime)
{
    if (fadeDuration != 0.0f)
    {
        fadeElapsed += step;
        hidden = false;  // a fading text is shown
        if (fadeElapsed > fadeDuration)
        {
            fadeElapsed = fadeDuration;
        }
        const float t = fadeElapsed / fadeDuration;
        topColor = LerpColor(fadeStartTop, fadeTargetTop, t);
        bottomColor = LerpColor(fadeStartBottom, fadeTargetBottom, t);
        if (fadeElapsed == fadeDuration)
        {
            fadeDuration = 0.0f;
            fadeElapsed = 0.0f;
            if (GetColorAlpha(fadeTargetTop) == 0 && GetColorAlpha(fadeTargetBottom) == 0)
            {
                hidden = true;
            }
        }
        dirty = true;
    }
    cInterfaceObject::Update(step, frameTime);
}

float cText::GlyphWidth(int glyph) const
{
    return proportional && font != nullptr ? font->GetWidth(glyph) : 1.0f;
}

float cText::Advance(int glyph) const
{
    return (GlyphWidth(glyph) + letterSpacing) * characterWidth;
}

cText::cLineMeasure cText::MeasureLine(int firstGlyph, const cReader& from) const
{
    cReader reader = from;
    float measured = 0.0f;
    int count = 0;
    bool haveBreak = false;
    cLineMeasure atBreak{0, 0.0f};
    int glyph = firstGlyph;
    cReader::eToken token = cReader::kGlyph;
    while (token == cReader::kGlyph)
    {
        if (measured > width && haveBreak)
        {
            break;
        }
        // A blank at the start of the line is no place to break.
        if (glyph == kBlank && count > 0)
        {
            haveBreak = true;
            atBreak = cLineMeasure{count, measured};
        }
        measured += Advance(glyph);
        ++count;
        token = reader.Next(glyph);
    }
    // A word longer than the width is never broken.
    if (measured > width && haveBreak)
    {
        return atBreak;
    }
    return cLineMeasure{count, measured};
}

void cText::EmitGlyph(int index, int glyph, float pen, int line, uint32_t top, uint32_t bottom)
{
    // The visible part of the cell starts at the pen.
    const float left = pen - (1.0f - GlyphWidth(glyph)) / 2.0f * characterWidth;
    const float x0 = left + offset.x;
    const float x1 = left + characterWidth + offset.x;
    const float extra = lineSpacing * float(line) * characterHeight;
    float y0 = 0.0f;
    float y1 = 0.0f;
    if (yDown)
    {
        y0 = float(line) * characterHeight + offset.y + extra;
        y1 = y0 + characterHeight;
    }
    else
    {
        // Lines run towards lower y in the world; mended: the extra spacing widens the gap
        // there too instead of narrowing it.
        y0 = offset.y - float(line) * characterHeight - extra;
        y1 = y0 - characterHeight;
    }
    const float u0 = float(glyph % kAtlasColumns) * kCell;
    const float v0 = float(glyph / kAtlasColumns) * kCell;
    const float u1 = u0 + kCell;
    const float v1 = v0 + kCell;
    const float z = offset.z;

    auto* vertices = reinterpret_cast<cColorUvVertex*>(model->GetVertexData()) + 4 * index;
    vertices[0] = cColorUvVertex{x0, y0, z, top, u0, v0};
    vertices[1] = cColorUvVertex{x1, y0, z, top, u1, v0};
    vertices[2] = cColorUvVertex{x0, y1, z, bottom, u0, v1};
    vertices[3] = cColorUvVertex{x1, y1, z, bottom, u1, v1};

    const uint32_t first = uint32_t(4 * index);
    const uint32_t quad[6] = {first, first + 1, first + 2, first + 3, first + 2, first + 1};
    uint8_t* indexData = model->GetSubsetIndexData(0);
    if (model->GetIndexFormat() == kIndex32)
    {
        auto* indices = reinterpret_cast<uint32_t*>(indexData) + 6 * index;
        std::copy(quad, quad + 6, indices);
    }
    else
    {
        auto* indices = reinterpret_cast<uint16_t*>(indexData) + 6 * index;
        for (int i = 0; i < 6; ++i)
        {
            indices[i] = uint16_t(quad[i]);
        }
    }

    textLeft = std::min(textLeft, x0);
    textWidth = std::max(textWidth, x1);
    textHeight = std::max(textHeight, float(line + 1) * characterHeight + offset.y + extra);
}

void cText::Layout()
{
    const int length = text.GetLength();
    const int possible = std::min(length, kMaxGlyphs);
    model->SetVertexFormat(kVertexColorUv);
    model->SetIndexFormat(possible > kShortIndexGlyphs ? kIndex32 : kIndex16);
    model->SetVertexCount(4 * possible, true);
    model->SetSubsetIndexCount(0, 6 * possible, true);
    // What the storage really holds (a refused allocation leaves less).
    const int room = std::min(model->GetVertexCount() / 4, model->GetSubsetIndexCount(0) / 6);

    textWidth = 0.0f;
    textHeight = 0.0f;
    textLeft = width;
    int built = 0;
    if (font != nullptr && room > 0 && model->GetVertexData() != nullptr && model->GetSubsetIndexData(0) != nullptr)
    {
        cReader reader(reinterpret_cast<const uint8_t*>(text.GetText()), length, topColor, bottomColor);
        float pen = 0.0f;
        int line = 0;
        int allowed = 1;
        int inLine = 0;
        int glyph = 0;
        for (cReader::eToken token = reader.Next(glyph); token != cReader::kEnd && built < room;
             token = reader.Next(glyph))
        {
            if (token == cReader::kLineBreak || allowed <= 0)
            {
                // The line feed, or the blank the line was wrapped at, is consumed.
                pen = 0.0f;
                ++line;
                inLine = 0;
                allowed = 1;
                continue;
            }
            if (inLine == 0)
            {
                const cLineMeasure measure = MeasureLine(glyph, reader);
                allowed = measure.glyphs;
                if (alignment == kAlignCentre)
                {
                    pen += (width - measure.width) / 2.0f;
                }
                else if (alignment == kAlignRight)
                {
                    pen += width - measure.width;
                }
            }
            EmitGlyph(built, glyph, pen, line, reader.TopColor(), reader.BottomColor());
            ++built;
            pen += Advance(glyph);
            ++inLine;
            --allowed;
        }
    }
    glyphCount = built;
    model->SetVertexCount(4 * built, false);
    model->SetSubsetIndexCount(0, 6 * built, false);
    cInterfaceObject::Layout();
    // After the widget's own layout: a text whose models follow its size (a bug's) keeps its
    // plate at the glyphs' extent.
    LayoutPlate();
}

void cText::SetPlate(uint32_t argb, float margin)
{
    plateColor = argb;
    plateMargin = margin;
    if (plate == nullptr && argb != 0)
    {
        plate = QNEW cRectangle();
        // A world text's plate is drawn by material before the world texts' own: it takes the
        // one that sorts just before theirs.
        plate->SetMaterialByName(yDown ? "SYSTEM/blendedgui" : "SYSTEM/zbackplate");
        plate->SetBillboard(facesCamera);
        // Drawn before the glyphs, so it stays behind them.
        RemoveModel(model);
        AddModel(plate);
        AddModel(model);
    }
    dirty = true;
}

void cText::LayoutPlate()
{
    if (plate == nullptr)
    {
        return;
    }
    const int textAlpha = std::max(GetColorAlpha(topColor), GetColorAlpha(bottomColor));
    const int alpha = GetColorAlpha(plateColor) * textAlpha / 255;
    if (glyphCount == 0 || alpha == 0)
    {
        plate->SetSize(0.0f, 0.0f);
    }
    else
    {
        const uint32_t colour = SetColorAlpha(alpha, plateColor);
        plate->SetColors(colour, colour, colour, colour);
        const float plateWidth = textWidth - textLeft + 2.0f * plateMargin;
        const float plateHeight = textHeight - offset.y + 2.0f * plateMargin;
        plateCorner = cVector{textLeft - plateMargin, offset.y - plateMargin, offset.z};
        if (!yDown)
        {
            // The lines run down from offset.y: the plate hangs from above them, its height
            // negative so that its corners wind as the glyphs' do.
            plateCorner.y = offset.y + plateMargin;
            plate->SetSize(plateWidth, -plateHeight);
        }
        else
        {
            plate->SetSize(plateWidth, plateHeight);
        }
        // A billboard takes its place from its offset, along the camera's axes.
        plate->SetTranslation(facesCamera ? 0.0f : plateCorner.x, facesCamera ? 0.0f : plateCorner.y, plateCorner.z);
    }
    plate->MarkForRebuild();
}

void cText::SetFacesCamera(bool on)
{
    facesCamera = on;
    model->SetBillboard(on);
    if (plate != nullptr)
    {
        plate->SetBillboard(on);
        dirty = true;
    }
    // The place goes to the billboard, so the parent's turn never carries it round.
    SetFollowsPosition(!on);
    localMatrix.SetTranslation(cVector{});
    model->SetBillboardOffset(cVector{});
}

void cText::UpdateTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    // A hidden or dead text draws nothing: its models take their places when it shows again,
    // before that frame's drawing, so a crowd's hidden texts leave their models unread.
    if (facesCamera && !hidden && !dead)
    {
        model->SetBillboardOffset(cVector{x, y, 0.0f});
        if (plate != nullptr)
        {
            plate->SetBillboardOffset(cVector{x + plateCorner.x, y + plateCorner.y, 0.0f});
        }
    }
    cInterfaceObject::UpdateTransform(parentWorld, markForDrawing);
}
