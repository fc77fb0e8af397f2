/*
 * Runs a caller's bake inside a fresh temporary folder and copies the result into the project only
 * when the bake succeeds. Run enters the folder, keeps an engine alive there for the length of the
 * bake, goes back, publishes and cleans up. The working folder belongs to the whole process, so a
 * bake must use absolute paths for files outside staging.
 */
#include "tools/modelbake/cStagedBake.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/core/cFileSystem.h"
#include "engine/graphics/cRenderer.h"
#include "engine/platform/cGraphicsSystem.h"
#include "engine/platform/cHeadlessGraphicsSystem.h"
#include "tools/fontbake/cDataWriter.h"

namespace
{
// The engine's loaders need a file system and a resource manager, which a renderer on the
// headless graphics system gives without a window.
class cEngineForBaking
{
public:
    explicit cEngineForBaking(const std::string& tool)
    {
        cGraphicsSystem::SetFactory([]() -> cGraphicsSystem* { return new cHeadlessGraphicsSystem(); });
        renderer = QNEW cRenderer();
        renderer->Init();
        renderer->CreateDevice(tool.c_str(), 64, 64, true);
        files.Init();
    }
    ~cEngineForBaking()
    {
        // The renderer goes while the factory is still set; files, being a member, is destroyed
        // only after this body.
        delete renderer;
        cGraphicsSystem::SetFactory({});
    }
    cEngineForBaking(const cEngineForBaking&) = delete;
    cEngineForBaking& operator=(const cEngineForBaking&) = delete;

private:
    cRenderer* renderer = nullptr;
    cFileSystem files;
};

// Copies every file below staging into target, each through a temporary file renamed into
// place, so that a reader of target never meets half a file.
bool Publish(const std::filesystem::path& staging, const std::filesystem::path& target, std::string& error)
{
    std::error_code failure;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(staging, failure))
    {
        if (!entry.is_regular_file())
        {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), staging);
        if (!cDataWriter::WriteFile((target / relative).string(), bytes.data(), bytes.size(), error))
        {
            return false;
        }
    }
    // A missing staging folder makes the loop empty and sets failure, so a bake that wrote no
    // Data/ at all counts as an error.
    if (failure)
    {
        error = "Cannot read the staging folder '" + staging.string() + "'.";
        return false;
    }
    return true;
}
}

bool cStagedBake::Run(const std::string& tool, const std::filesystem::path& project,
                      const std::function<bool(std::string& error)>& bake, std::string& error)
{
    const std::filesystem::path start = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / (tool + "-XXXXXX")).string();
    // mkdtemp replaces the six X in place, so pattern must be writable and afterwards holds the
    // real folder name.
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        error = "Cannot make a staging folder.";
        return false;
    }
    const std::filesystem::path staging = pattern;
    std::error_code failure;
    std::filesystem::current_path(staging, failure);
    bool done = !failure;
    if (done)
    {
        // The engine lives only in this block, so it is shut down before the folder is left and
        // its files are published.
        cEngineForBaking engine(tool);
        done = bake(error);
    }
    else
    {
        error = "Cannot enter the staging folder '" + staging.string() + "'.";
    }
    // Leaving comes first, since the folder is removed below and a relative project path must
    // again start from the caller's folder. After a failed bake Publish is skipped, which also
    // keeps the bake's error text.
    std::filesystem::current_path(start, failure);
    done = done && Publish(staging / "Data", project / "Data", error);
    std::filesystem::remove_all(staging, failure);
    return done;
}
