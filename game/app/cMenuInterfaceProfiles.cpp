// The profile pages' events: choosing a player, creating a profile from the typed name, and
// deleting one with its saved game after the question. Two-player mode fills slot 1, otherwise
// slot 0.
#include <string>

#include "engine/gui/cButton.h"
#include "engine/platform/cDiskFile.h"
#include "engine/platform/cDiskPath.h"
#include "game/app/cMenuHost.h"
#include "game/app/cMenuInterface.h"
#include "game/app/cProfile.h"

namespace
{
int ChoosingSlot(const cMenuHost& host)
{
    return host.IsTwoPlayer() ? 1 : 0;
}

// A file of the user folder by its name without folder and extension.
std::string UserFilePath(const cString& name)
{
    return cDiskPath::FromEngineName((cString(cProfile::kFolder) + name + ".qsc").GetText());
}
}  // namespace

void cMenuInterface::OnChoosePlayerPageClick(cInterfaceObject* sender)
{
    if (sender == widgets[kProfileBackButton])
    {
        SetPage(kMainPage);
        return;
    }
    if (HasNewPlayerButton() && sender == profileButtons[profileButtonCount])
    {
        SetPage(kCreatePlayerPage);
        return;
    }
    for (int slot = 0; slot < profileButtonCount && host != nullptr; ++slot)
    {
        if (sender == profileButtons[slot])
        {
            // A copy: the rebuilt buttons take their names with them.
            const cString fileName = profileFileNames[slot];
            host->SetProfile(ChoosingSlot(*host), fileName);
            if (host->IsTwoPlayer())
            {
                SetPage(kMapPage);
                return;
            }
            SetWelcomeText();
            SetPage(kMainPage);
            return;
        }
        if (sender == deleteButtons[slot])
        {
            const cString fileName = profileFileNames[slot];
            if (IsOtherPlayersProfile(fileName))
            {
                Log(cString("Cannot delete profile '") + fileName + "'. The other player plays it.", 2);
                return;
            }
            const cProfile* active = host->GetProfile(ChoosingSlot(*host));
            profileBeforeQuestion = active != nullptr ? active->GetFileName() : cString();
            deleteQuestionTookSlot = true;
            host->SetProfile(ChoosingSlot(*host), fileName);
            SetPage(kDeleteQuestionPage);
            return;
        }
    }
}

void cMenuInterface::OnCreatePlayerPageClick(cInterfaceObject* sender)
{
    if (sender == widgets[kCreateOkButton])
    {
        // The button is enabled only for a valid name; the checks stay all the same.
        if (CanCreateProfile())
        {
            CreateProfile();
        }
    }
    else if (sender == widgets[kCreateBackButton])
    {
        SetPage(kChoosePlayerPage);
    }
}

void cMenuInterface::OnDeleteQuestionPageClick(cInterfaceObject* sender)
{
    if (sender == widgets[kYesButton])
    {
        deleteQuestionTookSlot = false;
        DeleteChosenProfile();
        SetPage(kChoosePlayerPage);
    }
    else if (sender == widgets[kNoButton])
    {
        // Mended: the profile asked about stayed active while the main menu greeted the one
        // before, and took that player's progress; the player who was active comes back.
        if (deleteQuestionTookSlot && host != nullptr)
        {
            const int slot = ChoosingSlot(*host);
            if (profileBeforeQuestion.IsEmpty())
            {
                host->ClearProfile(slot);
            }
            else
            {
                host->SetProfile(slot, profileBeforeQuestion);
            }
        }
        deleteQuestionTookSlot = false;
        SetPage(kChoosePlayerPage);
    }
}

void cMenuInterface::CreateProfile()
{
    if (host == nullptr)
    {
        return;
    }
    if (host->GetProfiles().GetCount() >= kMaxProfileButtons)
    {
        Log("Cannot create a profile. No more than 8 profiles.", 2);
        return;
    }
    const cString name = cString("profile") + cString::FromInt(NextProfileNumber());
    auto* profile = QNEW cProfile();
    profile->SetStringProperty("PlayerName", typedName);
    // No file of that name exists: the profile gets its starter unlocks and is written now.
    profile->Load(name);
    host->AddProfile(profile);
    RebuildProfileButtons();
    host->SetProfile(ChoosingSlot(*host), name);
    if (host->IsTwoPlayer())
    {
        SetPage(kMapPage);
        return;
    }
    SetWelcomeText(profile);
    SetPage(kMainPage);
}

void cMenuInterface::DeleteChosenProfile()
{
    if (host == nullptr)
    {
        return;
    }
    const int slot = ChoosingSlot(*host);
    cProfile* profile = host->GetProfile(slot);
    if (profile == nullptr)
    {
        return;
    }
    // A copy: the slot's profile may go with the list entry.
    const cString fileName = profile->GetFileName();
    if (IsOtherPlayersProfile(fileName))
    {
        Log(cString("Cannot delete profile '") + fileName + "'. The other player plays it.", 2);
        return;
    }
    const std::string path = UserFilePath(fileName);
    // Mended: a file that stays is told, though the profile leaves the list all the same.
    if (!cDiskFile::Delete(path.c_str()))
    {
        Log(cString("Cannot delete profile '") + fileName + "'. The file was not deleted.", 2);
    }
    // Mended: the saved game goes with its profile, so a new player given the same number never
    // inherits it. A profile file that stays keeps its saved game whole.
    if (!cDiskFile::Exists(path.c_str()))
    {
        DeleteSavedGame(fileName);
    }
    host->RemoveProfile(fileName);
    // Mended: the deleted profile stayed in its slot, and a way back to the main menu played on
    // with it and wrote its file again. The slot is empty until a profile is chosen or made.
    host->ClearProfile(slot);
    RebuildProfileButtons();
    // A profile must be chosen or made before the page can be left.
    GetButton(kProfileBackButton)->SetEnabled(false);
}

void cMenuInterface::DeleteSavedGame(const cString& fileName)
{
    for (const char* suffix : {cProfile::kSavedLevelSuffix, cProfile::kSavedWorldSuffix})
    {
        const cString name = fileName + suffix;
        const std::string path = UserFilePath(name);
        const bool present = cDiskFile::Exists(path.c_str()) || cDiskFile::IsFolder(path.c_str());
        if (present && !cDiskFile::Delete(path.c_str()))
        {
            Log(cString("Cannot delete saved game '") + name + "'. The file was not deleted.", 2);
        }
    }
}

bool cMenuInterface::IsOtherPlayersProfile(const cString& fileName) const
{
    // Mended: in two-player mode the first player's profile is not the second player's to
    // delete (nor to load into the second slot on the way).
    cProfile* first = host->GetProfile(0);
    return host->IsTwoPlayer() && first != nullptr && first->GetFileName() == fileName;
}

void cMenuInterface::RebuildProfileButtons()
{
    RemoveProfileButtons();
    for (cSearchable* entry : host->GetProfiles())
    {
        AddProfileButton(static_cast<cProfile*>(entry));
    }
    if (host->GetProfiles().GetCount() < kMaxProfileButtons)
    {
        AddProfileButton(nullptr);
    }
}
