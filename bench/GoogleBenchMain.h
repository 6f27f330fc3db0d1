#pragma once
// main() of the Google Benchmark programs: runs every benchmark as usual, then
// reports each pair (ours, baseline) of the given table as a figure for
// bench/run. A short run gives each benchmark a minimal time.

#include "bench/Report.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vux::bench {

struct Pair {
    const char* measure;
    const char* ours; // benchmark names
    const char* baseline;
};

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Without colours, so the figure lines that follow start their lines.
    CollectingReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = {run.GetAdjustedRealTime(),
                                               benchmark::GetTimeUnitString(run.time_unit)};
    }
    std::map<std::string, std::pair<double, std::string>> times;
};

inline int runGoogleBenchmarks(int argc, char** argv, const std::vector<Pair>& pairs) {
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=0.001";
    if (shortRun())
        args.push_back(minTime.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int missing = 0;
    for (const Pair& p : pairs) {
        const auto ours = reporter.times.find(p.ours);
        const auto base = reporter.times.find(p.baseline);
        if (ours == reporter.times.end() || base == reporter.times.end() ||
            ours->second.second != base->second.second) {
            std::fprintf(stderr, "no figures for %s\n", p.measure);
            ++missing;
            continue;
        }
        figure(p.measure, ours->second.first, base->second.first, ours->second.second.c_str());
    }
    return missing == 0 ? 0 : 1;
}

} // namespace vux::bench
