// Timing of the two real-time workers with and without the real-time request,
// idle and under CPU load (two busy processes per core, started and ended
// here):
// - playback of 1000 macro events 5 ms apart: per-event interval error
//   |actual gap - recorded gap| p50 and p99, and the stalls (gaps more than
//   10 ms longer than recorded);
// - press to first injection: a press report on the virtual mouse's socket,
//   the real reader and executor, a timestamping injector.
// The baseline of each figure is the same workers at normal priority.

#include "bench/EngineBench.h"
#include "bench/TimestampInjector.h"
#include "device/Discovery.h"
#include "device/EventReader.h"
#include "engine/Executor.h"
#include "engine/MacroPlayer.h"
#include "platform/SteadyClock.h"
#include "platform/hid/VirtualMouseBackend.h"
#include "platform/process/RealtimeScheduling.h"
#include "state/AppState.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono;
using vux::bench::TimestampInjector;

namespace {

const int kEvents = vux::bench::macroEvents();
constexpr int kDelayMs = vux::bench::kMacroDelayMs;
const int kPresses = vux::bench::runLength(500, 20);
// A gap counts as a stall when it is more than 10 ms (10,000 us) longer than the recorded 5 ms,
// that is, above 15 ms.
constexpr double kStallUs = 10000.0;

// Busy processes, two per core, for as long as the object lives.
class CpuLoad {
public:
    // Forks two spinning children per online core, at least one core's worth: for example, 8 cores
    // give 16 processes. The volatile counter keeps each loop from being optimised away, and a
    // child never leaves its loop. A failed fork (pid < 0) is not recorded.
    CpuLoad() {
        const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
        for (long i = 0; i < 2 * cores; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                pids_.push_back(pid);
        }
    }
    // SIGKILL ends each child; waitpid then reaps it, so no zombie processes stay behind.
    ~CpuLoad() {
        for (pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (pid_t pid : pids_)
            ::waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> pids_;
};

struct Playback {
    double p50, p99;
    int stalls;
};

struct Latency {
    double p50, p99;
};

// Asks only when realtime is set, and otherwise leaves granted as it was. Any answer other than
// Refused counts as granted.
void askForRealtime(bool realtime, vux::RealtimeScheduling& scheduling, bool& granted) {
    if (realtime)
        granted = scheduling.makeCurrentThreadRealtime() != vux::RealtimeGrant::Refused;
}

// The request is made on a new thread, so only the player thread changes priority. The main thread
// goes on at normal priority for the measurements that follow.
Playback measurePlayback(bool realtime, vux::RealtimeScheduling& scheduling, bool& granted) {
    const vux::MacroSlot macro = vux::bench::thousandEventMacro();
    vux::SteadyClock clock;
    vux::StopRequest stopRequest;
    TimestampInjector injector(kEvents + 1);
    std::thread player([&] {
        askForRealtime(realtime, scheduling, granted);
        vux::playMacroSlot(macro, false, vux::PlaybackContext{injector, clock, stopRequest, {}});
    });
    player.join();
    const auto t = injector.times();
    std::vector<double> errors;
    int stalls = 0;
    // Gaps come from consecutive injection times. A gap of 5300 us gives an error of 300 us; a gap
    // shorter than 5 ms gives an error but never a stall.
    for (std::size_t k = 1; k < t.size(); ++k) {
        const double gap = duration<double, std::micro>(t[k] - t[k - 1]).count();
        const double error = std::abs(gap - kDelayMs * 1000.0);
        errors.push_back(error);
        if (gap - kDelayMs * 1000.0 > kStallUs)
            ++stalls;
    }
    return {vux::bench::percentile(errors, 50), vux::bench::percentile(errors, 99), stalls};
}

Latency measureLatency(bool realtime, vux::RealtimeScheduling& scheduling,
                       vux::bench::ServedVirtualMouse& mouse, bool& granted) {
    // Counts the worker threads whose request was refused.
    std::atomic<int> refused{0};
    const auto asking = [&](auto loop) {
        // Wraps a worker loop so that each worker thread asks for real time for itself before it
        // runs. loop is captured by value, because asking's parameter ends when asking returns.
        return [&, loop](vux::AppState& state, std::stop_token stop) {
            bool threadGranted = false;
            askForRealtime(realtime, scheduling, threadGranted);
            if (realtime && !threadGranted)
                ++refused;
            loop(state, stop);
        };
    };
    std::vector<double> latency = vux::bench::pressLatencies(
        mouse, kPresses, asking(vux::readerLoop), asking(vux::executorLoop));
    // Granted only when neither the reader nor the executor was refused.
    granted = refused.load() == 0;
    return {vux::bench::percentile(latency, 50), vux::bench::percentile(latency, 99)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vux::bench::ServedVirtualMouse mouse;
    const auto scheduling = vux::makeRealtimeScheduling();

    struct Row {
        Playback playback;
        Latency latency;
        bool granted;
    };
    // Zero-initialised; the first index is load (0 idle, 1 under load), the second is real time (0
    // normal, 1 requested).
    Row rows[2][2]{}; // [load][realtime]
    for (int load = 0; load < 2; ++load) {
        // A CpuLoad is created only for the load pass and destroyed at the end of that pass, so
        // the idle rows run without the busy processes.
        std::unique_ptr<CpuLoad> busy;
        if (load)
            busy = std::make_unique<CpuLoad>();
        for (int realtime = 0; realtime < 2; ++realtime) {
            Row& r = rows[load][realtime];
            bool playbackGranted = false, latencyGranted = false;
            r.playback = measurePlayback(realtime, *scheduling, playbackGranted);
            r.latency = measureLatency(realtime, *scheduling, mouse, latencyGranted);
            // A real-time row counts as granted only if the player and both latency workers were
            // granted.
            r.granted = realtime && playbackGranted && latencyGranted;
            std::printf("%-5s %-22s interval error p50 %7.1f us  p99 %8.1f us  stalls>10ms %3d"
                        "  | press to injection p50 %7.1f us  p99 %8.1f us\n",
                        load ? "load" : "idle",
                        !realtime   ? "normal priority"
                        : r.granted ? "real-time"
                                    : "real-time REFUSED",
                        r.playback.p50, r.playback.p99, r.playback.stalls, r.latency.p50,
                        r.latency.p99);
            // Flushes each row as soon as it is measured, since the whole run takes a long time.
            std::fflush(stdout);
        }
    }
    for (int load = 0; load < 2; ++load) {
        const Row& normal = rows[load][0];
        const Row& rt = rows[load][1];
        const char* interval =
            load ? "macro interval error p99 under CPU load (baseline: normal priority)"
                 : "macro interval error p99, idle (baseline: normal priority)";
        const char* latency =
            load ? "press to injection p99 under CPU load (baseline: normal priority)"
                 : "press to injection p99, idle (baseline: normal priority)";
        // Ours is the real-time result, and the baseline is the same measurement at normal
        // priority.
        vux::bench::figure(interval, rt.playback.p99, normal.playback.p99, "us");
        vux::bench::figure(latency, rt.latency.p99, normal.latency.p99, "us");
        // max(1.0, …) keeps a real-time p99 below 1 us from blowing up the ratio or dividing by
        // zero.
        std::printf("%s ratio normal/real-time: interval error p99 %.1fx, latency p99 %.1fx\n",
                    load ? "load" : "idle", normal.playback.p99 / std::max(1.0, rt.playback.p99),
                    normal.latency.p99 / std::max(1.0, rt.latency.p99));
    }
    return 0;
}
