#pragma once
// The keys and buttons the X server received, as the independent client
// xi_watch reports them: "key down 37 123456" (X keycode, server time in ms).

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace vux::test {

struct XEventSeen {
    std::string what; // "key down 37", "button up 1"
    unsigned long time = 0;
};

// The events among lines from index from on.
inline std::vector<XEventSeen> xEventsSince(const std::vector<std::string>& lines,
                                            std::size_t from) {
    std::vector<XEventSeen> out;
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::string kind, dir;
        int detail = 0;
        unsigned long time = 0;
        if (in >> kind >> dir >> detail >> time && (kind == "key" || kind == "button"))
            out.push_back({kind + " " + dir + " " + std::to_string(detail), time});
    }
    return out;
}

inline std::vector<std::string> namesOf(const std::vector<XEventSeen>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e.what);
    return out;
}

// Milliseconds between two events by the server's clock.
inline long msBetween(const XEventSeen& earlier, const XEventSeen& later) {
    return static_cast<long>(later.time - earlier.time);
}

// The gaps between played events keep the recorded delays' proportions, with a
// margin wide enough for a loaded machine, where the X server or the program
// may run late for a while (the benchmarks measure the precise figures): no
// gap is negative, a delay at least four times (and 40 ms) longer than another
// is played longer too, and the whole takes between half and three times its
// recorded time, plus five seconds of scheduling delays.
inline void expectGapsInProportion(const std::vector<XEventSeen>& played,
                                   const std::vector<long>& recorded) {
    ASSERT_EQ(played.size(), recorded.size() + 1);
    std::vector<long> gaps;
    long recordedTotal = 0;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        gaps.push_back(msBetween(played[i], played[i + 1]));
        EXPECT_GE(gaps.back(), 0) << "event " << i + 1 << " came before event " << i;
        recordedTotal += recorded[i];
    }
    for (std::size_t a = 0; a < gaps.size(); ++a)
        for (std::size_t b = 0; b < gaps.size(); ++b)
            if (recorded[a] >= 4 * recorded[b] + 40) {
                EXPECT_GT(gaps[a], gaps[b])
                    << "gap " << a << " (" << recorded[a] << " ms recorded) against gap " << b
                    << " (" << recorded[b] << " ms)";
            }
    const long span = msBetween(played.front(), played.back());
    EXPECT_GE(span, recordedTotal / 2) << "the delays were cut short";
    EXPECT_LE(span, 3 * recordedTotal + 5000) << "the delays were stretched";
}

} // namespace vux::test
