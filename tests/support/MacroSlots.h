#pragma once
// Macro slots as tests and benchmarks write them: a name and a list of steps,
// or random bytes for round trips.

#include "macros/MacroFile.h"
#include "macros/MacroTable.h"

#include <QString>

#include <cstring>
#include <initializer_list>
#include <random>

namespace vux::test {

// One event of a macro and the delay after it.
struct MacroStep {
    uint8_t keyCode;
    uint8_t action;
    uint16_t delay;
};

inline MacroSlot macroOf(std::initializer_list<MacroStep> steps, uint8_t repeatEnabled = 0,
                         uint16_t repeatCount = 1, const QString& name = QStringLiteral("M")) {
    MacroSlot m{};
    setMacroName(m, name);
    m.repeatEnabled = repeatEnabled;
    m.repeatCount = repeatCount;
    for (const MacroStep& s : steps) {
        m.events[m.eventCount] = {s.keyCode, s.action};
        m.delays[m.eventCount] = s.delay;
        ++m.eventCount;
    }
    return m;
}

// Random bytes in every field but the name, which is the given one as the
// editor stores it: up to 19 units, ending in a NUL.
inline MacroSlot randomMacro(std::mt19937& rng, const QString& name) {
    std::uniform_int_distribution<int> byte(0, 255);
    MacroSlot m{};
    auto* raw = reinterpret_cast<uint8_t*>(&m);
    for (size_t i = 0; i < sizeof m; ++i)
        raw[i] = static_cast<uint8_t>(byte(rng));
    std::memset(m.name, 0, sizeof m.name);
    setMacroName(m, name);
    return m;
}

} // namespace vux::test
