#pragma once
// The regression tests' replay of what the fuzzers found: the inputs kept in
// tests/fuzz/regressions/<target>/ run, in name order, through the target's harness, made
// only when inputs are kept and living only while they run (a harness may own the working
// folder meanwhile). Each run stands under a trace naming its input; a failed check inside
// the harness aborts, so a run that returns ran clean.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/fuzz/cFuzzSupport.h"

// How many of the target's kept inputs ran (0 when it keeps none).
template <class tHarness, class... tArguments>
int ReplayKeptInputs(const std::string& target, tArguments... arguments)
{
    const auto inputs = ReadFuzzInputs(std::string(QORRIN_SOURCE_DIR "/tests/fuzz/regressions/") + target);
    if (inputs.empty())
    {
        return 0;
    }
    auto harness = std::make_unique<tHarness>(arguments...);
    for (const auto& [name, bytes] : inputs)
    {
        SCOPED_TRACE(target + "/" + name);
        harness->Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    return int(inputs.size());
}
