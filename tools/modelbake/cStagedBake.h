#pragma once
// A bake that lets the engine compile its texts in a private staging folder: the engine works
// in its working folder, writing the compiled files and removing the texts, so that happens
// away from the project's Data/, and two bakes at once, or a reader of Data/, never meet
// half-made files. The staging Data/ is then copied into the project's, each file through a
// temporary file renamed into place, and the staging folder removed.
#include <filesystem>
#include <functional>
#include <string>

class cStagedBake
{
public:
    // Runs bake inside a new staging folder named after tool, with the engine's loaders ready
    // (a headless renderer and a file system), then publishes the staging Data/ into
    // project/Data. The working folder is restored whatever happens. False, with error set,
    // when the folder cannot be made or entered, bake fails, or publishing fails.
    static bool Run(const std::string& tool, const std::filesystem::path& project,
                    const std::function<bool(std::string& error)>& bake, std::string& error);
};
