#pragma once
// modelbake: the bugs' models, animations, skins and materials, from the plans (BugPlans.h).
// For each class it writes into the project's Data/:
//   Textures/Bugs/<class>_skin.qtx   the skin: one row of shades per colour band
//   Materials/Bugs/<class>.qsc and Bugs/<class>_red.qsc   the bug's material and its side-1 twin
//   Models/Bugs/<class>.q3d          compiled from the text form by the engine's own loader
//   Models/Bugs/<class>_<slot>.qan   walk, idle, attack, special, death, and swim or ride
//   Models/Props/<spike>.q3d         the spikes the spike throwers hold and fire
// and, when a text folder is given, keeps the text forms (".q3dt", ".qant") there for people to
// read. Compiling through the engine means a file that the engine cannot read fails the bake.
#include <string>

class cModelBaker
{
public:
    static std::string ModelName(const std::string& bugClass) { return "Bugs/" + bugClass; }
    static std::string AnimationName(const std::string& bugClass, const std::string& slot)
    {
        return "Bugs/" + bugClass + "_" + slot;
    }
    static std::string SkinName(const std::string& bugClass) { return "Bugs/" + bugClass + "_skin"; }
    static std::string MaterialName(const std::string& bugClass) { return "Bugs/" + bugClass; }

    // False with a reason. The engine compiles in a staging folder (its working folder while
    // the bake runs; the bake returns to the folder it started in), and the finished files are
    // then copied into the project's Data/, each replacing the old one at once.
    static bool BakeAll(const std::string& projectFolder, const std::string& textFolder, int& count, std::string& error);
    // The material script of a bug: its texture is the model's, so the script only keeps the
    // material's own stages empty.
    static std::string MaterialScript();
};
