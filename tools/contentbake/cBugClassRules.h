#pragma once
// The rules the bug class scripts ("Scripts/Bugs/<class>.qsc", "sp <property> <value>" lines)
// keep, for the content check: every class the game names has a script; each script sets
// every property the behaviour reads, with a mass, speed, health and radius above 0 (a bug of
// mass 0 never moves), flags of 0 or 1, a cosine for RangedRange and a wave for flyers; and
// every model, animation, material (with its "_red" twin for side 1), sound and text it names
// exists. Each problem is one message naming the file and the property.
#include <string>
#include <vector>

#include "tools/contentbake/cContentRules.h"

class cBugClassRules
{
public:
    // The class names the behaviour tests by name, with the "_tick" forms of the heroes.
    static const std::vector<std::string>& SpecialClasses();
    // The properties each script sets.
    static const std::vector<std::string>& Properties();

    // fileExists gets a path below "Data/" ("Models/Bugs/ant.q3d", "Materials/Bugs/ant.qsc",
    // "Audio/sfx/attack_bite_01.ogg").
    static std::vector<std::string> CheckClass(const cScriptProperties& script, const cContentRules::cExists& fileExists,
                                               const cContentRules::cExists& textExists);
    // Every class of the list has a script; the class is the script's file name.
    static std::vector<std::string> CheckClassList(const std::vector<cScriptProperties>& scripts,
                                                   const std::vector<std::string>& classes);
};
