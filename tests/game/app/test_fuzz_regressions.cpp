// Inputs the fuzzers of the game's own readers found faults with, kept in
// tests/fuzz/regressions/ and run through the same harnesses here (each harness
// works in a scratch folder of its own while it lives).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/fuzz/cLevelFuzz.h"
#include "tests/fuzz/cProfileFuzz.h"
#include "tests/fuzz/cWorldFuzz.h"

namespace
{
using Runner = std::function<void(const uint8_t*, size_t)>;

template <class Harness, class... Arguments>
Runner Make(Arguments... arguments)
{
    auto fuzz = std::make_shared<Harness>(arguments...);
    return [fuzz](const uint8_t* data, size_t size) { fuzz->Run(data, size); };
}

TEST(GameFuzzRegressionTest, KeptInputsRunClean)
{
    struct Target
    {
        const char* name;
        std::function<Runner()> make;
    };
    const Target targets[] = {
        {"fuzz_world", [] { return Make<cWorldFuzz>(); }},
        {"fuzz_level", [] { return Make<cLevelFuzz>(cLevelFuzz::eForm::Level); }},
        {"fuzz_saved_game", [] { return Make<cLevelFuzz>(cLevelFuzz::eForm::SavedGame); }},
        {"fuzz_profile", [] { return Make<cProfileFuzz>(); }},
    };
    int replayed = 0;
    for (const Target& target : targets)
    {
        auto inputs = ReadFuzzInputs(std::string(QORRIN_SOURCE_DIR "/tests/fuzz/regressions/") + target.name);
        if (inputs.empty())
        {
            continue;
        }
        Runner run = target.make();
        for (const auto& [name, bytes] : inputs)
        {
            SCOPED_TRACE(std::string(target.name) + "/" + name);
            run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            replayed++;
        }
    }
    EXPECT_GE(replayed, 2);
}
}  // namespace
