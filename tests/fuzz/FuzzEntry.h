/*
 * Joins a harness class to libFuzzer by defining the two C functions the fuzzer calls. Both reach
 * the same object through Harness(), so whatever the harness keeps lasts from one input to the
 * next.
 */
#pragma once
// The libFuzzer entry points of one target: its harness is made once, in
// LLVMFuzzerInitialize, before the first input, and runs every input.
// QORRIN_FUZZ_ENTRY(cCommandFuzz) or QORRIN_FUZZ_ENTRY(cModelFuzz, cModelFuzz::eForm::Text).
#include <cstddef>
#include <cstdint>

// HarnessClass needs a Run(data, size) and a constructor that takes the remaining arguments; with
// none given, the braces are empty. Use it once per program, since the two extern "C" names are
// fixed. Calling Harness() during initialization keeps costly set-up out of the first input's run.
#define QORRIN_FUZZ_ENTRY(HarnessClass, ...)                                  \
    namespace                                                                 \
    {                                                                         \
    HarnessClass& Harness()                                                   \
    {                                                                         \
        static HarnessClass fuzz{__VA_ARGS__};                                \
        return fuzz;                                                          \
    }                                                                         \
    }                                                                         \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                        \
    {                                                                         \
        Harness();                                                            \
        return 0;                                                             \
    }                                                                         \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)   \
    {                                                                         \
        Harness().Run(data, size);                                            \
        return 0;                                                             \
    }
