#pragma once
// The keys and buttons the X server received, as the independent client
// xi_watch reports them: "key down 37 123456" (X keycode, server time in ms).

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

} // namespace vux::test
