#pragma once
// The console report, and what the benchmark programs print after it: the
// value of a counter, read from the median when runs are repeated, otherwise
// from the single run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

class cCounterReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (!IsFigure(run))
            {
                continue;
            }
            for (const auto& [name, counter] : run.counters)
            {
                figures.push_back({run.benchmark_name(), name, counter.value});
            }
        }
    }

    // A single run, or the median of repeated runs; the other aggregates (mean, spread) are no figures.
    static bool IsFigure(const Run& run)
    {
        return run.run_type != Run::RT_Aggregate || run.aggregate_name == "median";
    }

    // The counter of the last reported run whose name holds part; 0 when none reported it.
    double Counter(const std::string& part, const std::string& counter) const
    {
        for (auto figure = figures.rbegin(); figure != figures.rend(); ++figure)
        {
            if (figure->counter == counter && figure->benchmark.find(part) != std::string::npos)
            {
                return figure->value;
            }
        }
        return 0;
    }

private:
    struct cFigure
    {
        std::string benchmark;
        std::string counter;
        double value;
    };
    std::vector<cFigure> figures;
};
