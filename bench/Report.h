#pragma once
// What bench/run gathers into its one table. Every benchmark prints, besides
// its own detail, one line per figure:
//     figure<TAB>measure<TAB>ours<TAB>baseline<TAB>unit
// ours and baseline are the same measure taken in the same run, lower is better.
// VUX_BENCH_SHORT=1 asks for a short run: the tests run every benchmark so that
// a broken one is seen, and judge no figure.

#include <cstdio>
#include <cstdlib>

namespace vux::bench {

inline bool shortRun() {
    const char* v = std::getenv("VUX_BENCH_SHORT");
    return v && *v && *v != '0';
}

// long normally, brief in a short run.
template <class T> T runLength(T full, T brief) {
    return shortRun() ? brief : full;
}

inline void figure(const char* measure, double ours, double baseline, const char* unit) {
    std::printf("figure\t%s\t%.6g\t%.6g\t%s\n", measure, ours, baseline, unit);
    std::fflush(stdout);
}

} // namespace vux::bench
