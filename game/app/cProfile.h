#pragma once
// One player's progress and settings (class tag "PROFILE"), kept in the
// profile file "profile" + number + ".qsc" in the user folder. The application
// makes one per profile file at start-up for the menu's profile buttons and
// keeps up to two in its profile slots. This is its first form: the file name,
// the module name and the list of unlocked bug type names that the world's
// players read. Running the file, its commands and properties, the starter
// unlocks and saving come with the profile Part.
#include "engine/core/cModule.h"
#include "source/base/cSearchableList.h"
#include "source/base/cString.h"

class cProfile : public cModule
{
public:
    // Tag "PROFILE", name "Profile".
    cProfile();
    ~cProfile() override;

    // Takes the file name (without folder and extension) as the profile's
    // file name and module name. A name the name check refuses is logged and
    // nothing changes.
    void Load(const cString& name);

    const cString& GetFileName() const { return fileName; }
    // Names of the bug types this player may use, name-sorted (owned entries).
    const cSearchableList& GetUnlockedBugs() const { return unlockedBugs; }

private:
    cString fileName;
    cSearchableList unlockedBugs;
};
