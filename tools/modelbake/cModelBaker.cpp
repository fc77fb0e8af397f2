/*
 * Turns each bug plan and spike plan into game files in a staging folder. BakeAll fixes the paths
 * and hands a lambda to cStagedBake, which runs it with the staging folder as working folder, so
 * the relative Data/ paths here land there. For a bug, the skin and materials are written first,
 * then the texts, and last the engine loads those texts to compile them. The first failure ends
 * the whole bake, and then nothing is published.
 */
#include "tools/modelbake/cModelBaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/graphics/cAnimatedObject.h"
#include "tools/contentbake/cCanvas.h"
#include "tools/contentbake/cTextureBaker.h"
#include "tools/fontbake/cDataWriter.h"
#include "tools/modelbake/BugAnimator.h"
#include "tools/modelbake/BugPlans.h"
#include "tools/modelbake/cBandSkin.h"
#include "tools/modelbake/cModelText.h"
#include "tools/modelbake/cStagedBake.h"

namespace
{
// From the dark underside (left) to a warm highlight (right).
cCanvas PaintSkin(const cBugPlan& plan)
{
    // In cBandShade's order: the darkest edge keeps 0.35 of the colour and the lit side adds 0.65,
    // together 1, the full colour; the highlight starts 0.8 of the way across the band.
    return cBandSkin::Paint(plan.colours, {0.35f, 0.65f, 1.4f, 0.8f, 0xFFFFF4E0});
}

bool WriteText(const std::string& path, const std::string& text, std::string& error)
{
    return cDataWriter::WriteFile(path, text.data(), text.size(), error);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Loads the text forms through the engine, which compiles them and removes the texts; the
// compiled files must be there and the texts gone, else the engine refused something.
bool Compile(const cBugPlan& plan, const std::vector<cBugAnimation>& animations, std::string& error)
{
    const std::string model = "Data/Models/" + cModelBaker::ModelName(plan.name);
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, cModelBaker::ModelName(plan.name).c_str());
    if (object.GetPartCount() == 0 || !Exists(model + ".q3d") || Exists(model + ".q3dt"))
    {
        error = "The engine did not compile the model '" + cModelBaker::ModelName(plan.name) + "'.";
        return false;
    }
    // Each animation is loaded into the object that already holds its model, with its place in the
    // list as the slot number.
    for (size_t slot = 0; slot < animations.size(); ++slot)
    {
        const std::string name = cModelBaker::AnimationName(plan.name, animations[slot].slotName);
        object.LoadAnimation(int(slot), true, 1.0f, name.c_str());
        if (!Exists("Data/Models/" + name + ".qan") || Exists("Data/Models/" + name + ".qant"))
        {
            error = "The engine did not compile the animation '" + name + "'.";
            return false;
        }
    }
    return true;
}

bool BakePlan(const cBugPlan& plan, const std::string& textFolder, std::string& error)
{
    // BuildBug and the animator share one copy, in this order, so the animator sees the plan as
    // BuildBug left it, while the caller's plan stays unchanged for names and colours.
    cBugPlan working = plan;
    const cBugGeometry geometry = BuildBug(working);
    const std::vector<cBugAnimation> animations = cBugAnimator::Animate(working, geometry);
    const std::vector<uint8_t> skin = cTextureBaker::TextureBytes(PaintSkin(plan));
    if (!cDataWriter::WriteFile("Data/Textures/" + cModelBaker::SkinName(plan.name) + ".qtx", skin.data(), skin.size(),
                                error))
    {
        return false;
    }
    const std::string material = "Data/Materials/" + cModelBaker::MaterialName(plan.name);
    if (!WriteText(material + ".qsc", cModelBaker::MaterialScript(), error) ||
        !WriteText(material + "_red.qsc", cModelBaker::MaterialScript(), error))
    {
        return false;
    }
    std::vector<std::pair<std::string, std::string>> texts;
    texts.push_back({cModelBaker::ModelName(plan.name) + ".q3dt", cModelText::Model(geometry, cModelBaker::SkinName(plan.name))});
    for (const cBugAnimation& animation : animations)
    {
        texts.push_back({cModelBaker::AnimationName(plan.name, animation.slotName) + ".qant",
                         cModelText::Animation(geometry, animation)});
    }
    // Each text goes to the staging folder for the engine and, if asked for, to the text folder as
    // well. The second copy is needed because the engine removes the staged text once it has
    // compiled it.
    for (const auto& [name, text] : texts)
    {
        if (!WriteText("Data/Models/" + name, text, error) ||
            (!textFolder.empty() && !WriteText(textFolder + "/" + name, text, error)))
        {
            return false;
        }
    }
    return Compile(plan, animations, error);
}

// A spike: its text, then the engine compiles it.
bool BakeSpike(const cSpikePlan& plan, const std::string& textFolder, std::string& error)
{
    // A spike's name already serves as its path below Data/Models, so unlike a bug's it does not
    // pass through ModelName. The skin is the one baked for the bug in plan.bug.
    const std::string& name = plan.name;
    const std::string text = cModelText::Model(BuildSpike(plan), cModelBaker::SkinName(plan.bug));
    if (!WriteText("Data/Models/" + name + ".q3dt", text, error) ||
        (!textFolder.empty() && !WriteText(textFolder + "/" + name + ".q3dt", text, error)))
    {
        return false;
    }
    cAnimatedObject object;
    object.LoadModel(1.0f, 0xFFFFFFFF, name.c_str());
    if (object.GetPartCount() == 0 || !Exists("Data/Models/" + name + ".q3d") || Exists("Data/Models/" + name + ".q3dt"))
    {
        error = "The engine did not compile the model '" + name + "'.";
        return false;
    }
    return true;
}
}

std::string cModelBaker::MaterialScript() { return "ClearStage 0\r\n"; }

bool cModelBaker::BakeAll(const std::string& projectFolder, const std::string& textFolder, int& count, std::string& error)
{
    // Both folders are made absolute before Run changes the working folder; resolved later, a
    // relative path would point into staging. An empty textFolder stays empty, which BakePlan and
    // BakeSpike take to mean no text copies.
    const std::filesystem::path start = std::filesystem::current_path();
    const std::filesystem::path project = std::filesystem::absolute(projectFolder);
    const std::string texts = textFolder.empty() ? "" : std::filesystem::absolute(start / textFolder).string();
    count = 0;
    return cStagedBake::Run("modelbake", project, [&](std::string& failure)
    {
        for (const cBugPlan& plan : BugPlans())
        {
            if (!BakePlan(plan, texts, failure))
            {
                return false;
            }
            // Counts bugs, not spikes, and rises before anything is published, so it can be above
            // zero when BakeAll returns false.
            ++count;
        }
        // The spikes wear the skins baked above.
        for (const cSpikePlan& spike : SpikePlans())
        {
            if (!BakeSpike(spike, texts, failure))
            {
                return false;
            }
        }
        return true;
    }, error);
}
