#pragma once
// A bug type card: one purchasable bug type as the menus and the HUD describe
// it, read from the card file "Scripts/BugInfos/" + type name + ".qsc". The
// application keeps one card per card file, found at start-up; players keep
// their own copies for a battle. This is its first form: a module of class tag
// "BUGINFO" that runs its card file and remembers its type name; the card's
// properties, texts, price and reload come with the players and the HUD.
#include "engine/core/cModule.h"
#include "source/base/cString.h"

class ceBugInfo : public cModule
{
public:
    static constexpr const char* kFolder = "Scripts/BugInfos/";

    // Tag "BUGINFO", name "BugInfo".
    ceBugInfo();

    // Runs the card file of that type with the card as the context, then the type
    // name is the name. A name the name check refuses is logged and nothing runs.
    void Load(const cString& name);
    const cString& GetTypeName() const { return typeName; }

private:
    cString typeName;
};
