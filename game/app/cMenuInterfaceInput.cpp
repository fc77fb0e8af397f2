// The menu's listener: events are dropped while a world loads; typed characters and keys
// are handled here whatever their sender, the rest by the page shown.
#include "engine/core/cConsole.h"
#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/gui/cButton.h"
#include "engine/gui/cText.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"
#include "game/entities/cGameContext.h"
#include "source/base/FloatMath.h"

namespace
{
constexpr int kMaxNameLength = 8;
constexpr int kBackspace = 8;
constexpr int kEscapeKey = 1;
constexpr int kEnterKey = 28;
constexpr int kSpaceKey = 57;
constexpr int kDeleteKey = 211;
constexpr uint8_t kEscapeByte = 0xFF;
constexpr int kMaxProfileNumber = 10000;

// The bytes a glyph index takes in a name: one below 255, else 0xFF and two more.
int EncodeGlyph(int glyph, uint8_t bytes[3])
{
    if (glyph < 255)
    {
        bytes[0] = uint8_t(glyph);
        return 1;
    }
    bytes[0] = kEscapeByte;
    bytes[1] = uint8_t(0x80 + glyph / 128);
    bytes[2] = uint8_t(0x80 + glyph % 128);
    return 3;
}

// Bytes that would break a profile or configuration line ("PlayerName" is written quoted).
bool BreaksLines(uint8_t byte)
{
    return byte == 0x00 || byte == 0x0A || byte == 0x0D || byte == 0x22 || byte == 0x23 || byte == 0x27;
}

// Walks the name from its start, 0xFF opening a three-byte glyph: the visible characters, and
// where the last one starts.
int CountGlyphs(const cString& name, int& lastStart)
{
    const int length = name.GetLength();
    const char* bytes = name.GetText();
    int count = 0;
    lastStart = 0;
    for (int i = 0; i < length; i += uint8_t(bytes[i]) == kEscapeByte ? 3 : 1)
    {
        lastStart = i;
        count++;
    }
    return count;
}

bool OnlyBlanks(const cString& name)
{
    const char* bytes = name.GetText();
    for (int i = 0; i < name.GetLength(); ++i)
    {
        if (bytes[i] != ' ')
        {
            return false;
        }
    }
    return true;
}
}  // namespace

void cMenuInterface::OnEvent(cInterfaceObject* sender, int event, int, float a, float, intptr_t)
{
    // A world is being replaced: nothing may start a second load or touch the profiles.
    if (host != nullptr && host->GetState() == cGameContext::kStateLoading)
    {
        return;
    }
    if (sender != nullptr && sender == widgets[kPartnerLogo])
    {
        OnPartnerLogoEvent(event);
    }
    if (event == kWidgetCharacter)
    {
        OnCharacter(TruncateToInt(a));
        return;
    }
    if (event == kWidgetKeyDown)
    {
        OnKey(TruncateToInt(a));
        return;
    }
    OnPageEvent(sender, event, a);
}

void cMenuInterface::OnCharacter(int code)
{
    const int glyph = cInterpreter::GetGlyph(code);
    // Debug only: typed keys spell names and passwords into a log players share.
    Log(cString::Format("%04X = %d", code, glyph), kLogDebug);
    if (currentPage == kCreatePlayerPage)
    {
        TypeNameCharacter(code, glyph);
    }
}

void cMenuInterface::OnKey(int key)
{
    if (key == kDeleteKey && currentPage == kCreatePlayerPage)
    {
        EraseNameCharacter();
        CheckTypedName();
        return;
    }
    if (key == kEnterKey && currentPage == kCreatePlayerPage)
    {
        if (CanCreateProfile())
        {
            CreateProfile();
        }
        return;
    }
    const bool pauses = key == kEscapeKey || (key == kSpaceKey && (host == nullptr || !host->IsTwoPlayer()));
    if (pauses && currentPage == kBattlePage)
    {
        SetPage(kPausePage);
    }
    else if (pauses && currentPage == kPausePage)
    {
        ResumeBattle();
    }
}

void cMenuInterface::TypeNameCharacter(int code, int glyph)
{
    int lastStart = 0;
    uint8_t bytes[3] = {};
    const int count = glyph != 0 ? EncodeGlyph(glyph, bytes) : 0;
    bool accepted = count > 0 && CountGlyphs(typedName, lastStart) < kMaxNameLength && code != '"' &&
                    code != '#' && code != '\'';
    for (int i = 0; i < count; ++i)
    {
        accepted = accepted && !BreaksLines(bytes[i]);
    }
    for (int i = 0; accepted && i < count; ++i)
    {
        typedName += char(bytes[i]);
    }
    if (code == kBackspace)
    {
        EraseNameCharacter();
    }
    CheckTypedName();
}

void cMenuInterface::EraseNameCharacter()
{
    if (typedName.IsEmpty())
    {
        return;
    }
    int lastStart = 0;
    CountGlyphs(typedName, lastStart);
    typedName = typedName.Left(lastStart);
    if (typedName.IsEmpty())
    {
        GetButton(kCreateOkButton)->SetEnabled(false);
    }
}

bool cMenuInterface::IsTakenName(const cString& name) const
{
    for (int slot = 0; slot < profileButtonCount; ++slot)
    {
        if (profileButtons[slot]->GetCaption() == name)
        {
            return true;
        }
    }
    return false;
}

void cMenuInterface::CheckTypedName()
{
    cText* warning = GetText(kNameWarning);
    warning->FadeColors(0x00FF8040, 0x00FF0000, 0.5f);
    bool valid = !typedName.IsEmpty() && !OnlyBlanks(typedName);
    const char* shown = nullptr;
    if (!typedName.IsEmpty() && OnlyBlanks(typedName))
    {
        shown = "GUI_BLANKWARNING";
    }
    else if (IsTakenName(typedName))
    {
        shown = "GUI_EXISTS";
        valid = false;
    }
    if (shown != nullptr)
    {
        warning->SetText(cInterpreter::GetText(shown));
        warning->SetActive(true);
        warning->FadeColors(0xCFFF8040, 0xCFFF0000, 0.5f);
    }
    GetButton(kCreateOkButton)->SetEnabled(valid);
}

int cMenuInterface::NextProfileNumber() const
{
    // Mended: the number also skips files left on disk, so that a new player never inherits
    // a stray profile's unlocks and medals.
    cFileSystem* fileSystem = cFileSystem::Get();
    for (int number = 0; number < kMaxProfileNumber; ++number)
    {
        const cString name = cString("profile") + cString::FromInt(number);
        if (host != nullptr && host->GetProfiles().Find(name) != nullptr)
        {
            continue;
        }
        bool exists = false;
        if (fileSystem != nullptr)
        {
            cFS_File* file = fileSystem->Open(cString(cProfile::kFolder) + name + ".qsc");
            exists = file->Exists();
            fileSystem->Close(file);
        }
        if (!exists)
        {
            return number;
        }
    }
    return kMaxProfileNumber;
}

bool cMenuInterface::CanCreateProfile() const
{
    return !typedName.IsEmpty() && !OnlyBlanks(typedName) && !IsTakenName(typedName);
}
