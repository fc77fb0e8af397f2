#pragma once
// A scratch working folder for the battle benchmarks: the process moves into it for its life
// and it holds Data/Scripts/Bugs with a generated melee class (kBenchMelee), a plain walker with
// no model, so that a crowd fights without content. With the shipped content asked for, every
// entry of the source tree's baked Data/ is linked in beside it (Scripts and Scripts/Bugs made
// of links, so the generated class can sit among the shipped ones). Removed at the end.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline constexpr const char* kBenchMelee = "benchmelee";

class cBenchScratch
{
public:
    cBenchScratch(const char* prefix, bool linkShipped)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (::getcwd(previous, sizeof(previous)) == nullptr || ::mkdtemp(pattern.data()) == nullptr ||
            ::chdir(pattern.c_str()) != 0)
        {
            return;
        }
        folder = pattern;
        ready = std::system("mkdir -p Data/Scripts/Bugs") == 0 && (!linkShipped || LinkShipped());
        std::ofstream script("Data/Scripts/Bugs/" + std::string(kBenchMelee) + ".qsc", std::ios::binary);
        script << "sp \"Speed\" 20\r\nsp \"Radius\" 4\r\nsp \"InitialHealth\" 60\r\n"
                  "sp \"MeleeDamage\" 8\r\nsp \"MeleeDistance\" 10\r\nsp \"AttackSpeed\" 1\r\n";
    }
    ~cBenchScratch()
    {
        if (!folder.empty() && ::chdir(previous) == 0)
        {
            std::system(("rm -rf " + folder).c_str());
        }
    }
    cBenchScratch(const cBenchScratch&) = delete;
    cBenchScratch& operator=(const cBenchScratch&) = delete;

    bool IsReady() const { return ready; }

private:
    static bool LinkShipped()
    {
        namespace fs = std::filesystem;
        const fs::path shipped = fs::path(QORRIN_SOURCE_DIR) / "Data";
        if (!fs::exists(shipped / "Scripts/Bugs/ant.qsc"))
        {
            return false;
        }
        std::error_code error;
        for (const char* sub : {"", "Scripts", "Scripts/Bugs"})
        {
            for (const auto& entry : fs::directory_iterator(shipped / sub, error))
            {
                const fs::path link = fs::path("Data") / sub / entry.path().filename();
                if (!fs::exists(link))
                {
                    fs::create_symlink(entry.path(), link, error);
                }
            }
        }
        return !error;
    }

    char previous[4096] = {};
    std::string folder;
    bool ready = false;
};
