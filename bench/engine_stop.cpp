// Stop latency: a macro waits out a 5 s delay with a key held; another thread
// raises the stop request (as the reader does on a second press or the
// release in hold mode) and the time until the player lets go of the key is
// measured, p50 and p99. The baseline, in the same run, is the plain way of
// making a stop count during a delay: sleeping in 2 ms slices and looking at
// the flag after each one.

#include "bench/Report.h"
#include "bench/TimestampInjector.h"
#include "engine/MacroPlayer.h"
#include "platform/SteadyClock.h"

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

using namespace std::chrono;
using vux::bench::TimestampInjector;

namespace {

const int kStops = vux::bench::runLength(300, 20);
constexpr uint16_t kDelayMs = 5000;
constexpr uint8_t kVkA = 0x41;

vux::MacroSlot heldKeyMacro() {
    vux::MacroSlot macro{};
    macro.name[0] = u'S';
    macro.eventCount = 2;
    macro.events[0] = {kVkA, vux::kActionDown};
    macro.events[1] = {kVkA, vux::kActionUp};
    macro.delays[0] = kDelayMs;
    macro.delays[1] = kDelayMs;
    return macro;
}

// The slice-polling player: the key down, then 2 ms sleeps until the delay
// has passed or the flag is seen, then the key up.
void playPolling(vux::InputInjector& injector, const std::atomic<bool>& stop) {
    injector.keybdEvent(kVkA, vux::macroScanCode(kVkA), 0);
    const auto deadline = steady_clock::now() + milliseconds(kDelayMs);
    while (!stop.load() && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(2));
    injector.keybdEvent(kVkA, vux::macroScanCode(kVkA), vux::kKeyEventKeyUp);
}

// One stop: starts the playback, waits for the key down and a random moment
// within the next 3 ms, stops, and gives the microseconds to the key up.
template <class Play, class Stop>
double oneStop(TimestampInjector& injector, std::mt19937& random, Play play, Stop stop) {
    injector.clear();
    std::thread player(play);
    if (!injector.waitForCount(1, seconds(10))) {
        std::fprintf(stderr, "the playback did not start\n");
        std::exit(1);
    }
    std::this_thread::sleep_for(microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
    const auto stopped = steady_clock::now();
    stop();
    if (!injector.waitForCount(2, seconds(10))) {
        std::fprintf(stderr, "the key was not let go\n");
        std::exit(1);
    }
    player.join();
    return duration<double, std::micro>(injector.times()[1] - stopped).count();
}

} // namespace

int main() {
    const vux::MacroSlot macro = heldKeyMacro();
    vux::SteadyClock clock;
    TimestampInjector injector(4);
    std::mt19937 random(19);
    std::vector<double> ours, polling;
    for (int i = 0; i < kStops; ++i) {
        vux::StopRequest stopRequest;
        ours.push_back(oneStop(
            injector, random,
            [&] {
                vux::playMacroSlot(macro, false,
                                   vux::PlaybackContext{injector, clock, stopRequest, {}});
            },
            [&] { stopRequest = 1; }));
        std::atomic<bool> flag{false};
        polling.push_back(oneStop(
            injector, random, [&] { playPolling(injector, flag); }, [&] { flag = true; }));
    }
    const double p50 = vux::bench::percentile(ours, 50), p99 = vux::bench::percentile(ours, 99);
    const double base50 = vux::bench::percentile(polling, 50);
    const double base99 = vux::bench::percentile(polling, 99);
    std::printf("%d stops during a %u ms delay: wake-up p50 %.1f us p99 %.1f us | 2 ms polling "
                "p50 %.1f us p99 %.1f us\n",
                kStops, unsigned{kDelayMs}, p50, p99, base50, base99);
    vux::bench::figure("stop during a delay to release, p50 (baseline: 2 ms polling)", p50, base50,
                       "us");
    vux::bench::figure("stop during a delay to release, p99 (baseline: 2 ms polling)", p99, base99,
                       "us");
    return 0;
}
