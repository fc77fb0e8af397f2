#pragma once
// The min / median / max the benchmarks print for their shuffled rounds. The median is the
// upper middle of an even count, as every table printed so far has taken it.
#include <algorithm>
#include <vector>

struct cSpread
{
    double min = 0.0;
    double median = 0.0;
    double max = 0.0;
};

inline cSpread SpreadOf(std::vector<double> rounds)
{
    cSpread spread;
    if (!rounds.empty())
    {
        std::sort(rounds.begin(), rounds.end());
        spread = {rounds.front(), rounds[rounds.size() / 2], rounds.back()};
    }
    return spread;
}
