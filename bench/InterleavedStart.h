#pragma once
// The start of the benchmark programs whose peers are compared round by round: Google
// Benchmark is initialised with its runs shuffled together (random interleaving) unless the
// command line says otherwise, since a later flag wins. False when an argument is unknown.
#include <benchmark/benchmark.h>

#include <vector>

inline bool InitializeInterleaved(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleave);
    int argumentCount = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&argumentCount, arguments.data());
    return !benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data());
}
