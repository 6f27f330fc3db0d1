// Press-to-action latency: a press report leaves the virtual mouse's socket,
// the real reader takes it into the mailbox, the executor wakes and carries
// out the button's function (mute: a key press and its release, into a timestamping
// injector). Compared in the same run with an executor that looks at the
// mailbox every 2 ms instead of waiting on it.

#include "bench/EngineBench.h"
#include "bench/Report.h"
#include "bench/TimestampInjector.h"
#include "device/Discovery.h"
#include "device/EventReader.h"
#include "engine/Executor.h"
#include "platform/SteadyClock.h"
#include "platform/hid/VirtualMouseBackend.h"
#include "platform/hid/VirtualMouseServer.h"
#include "state/AppState.h"
#include "tools/virtual-mouse/VirtualMouseDescriptor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <thread>

using namespace std::chrono;
using vux::bench::TimestampInjector;

namespace {

const int kPresses = vux::bench::runLength(1000, 30);

// The executor as a 2 ms poll of the mailbox.
void pollingExecutor(vux::AppState& state, std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (state.mailbox.eventPending.load(std::memory_order_acquire) == 1) {
            vux::dispatchButtonEvent(state, state.mailbox.eventCode.load(), stop);
            state.mailbox.eventPending.store(0, std::memory_order_release);
        }
        state.mailbox.stopRequest = 0;
        std::this_thread::sleep_for(milliseconds(2));
    }
}

struct Figures {
    double p50, p99, max;
};

Figures measure(const char* name, const vux::bench::Worker& executor,
                vux::bench::ServedVirtualMouse& mouse) {
    std::vector<double> latency =
        vux::bench::pressLatencies(mouse, kPresses, vux::readerLoop, executor);
    Figures f{vux::bench::percentile(latency, 50), vux::bench::percentile(latency, 99),
              latency.back()};
    std::printf(
        "%-30s press to injection over %d presses: p50 %8.1f us  p99 %8.1f us  max %8.1f us\n",
        name, kPresses, f.p50, f.p99, f.max);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vux::bench::ServedVirtualMouse mouse;
    const Figures waiting = measure("executor waiting on mailbox", vux::executorLoop, mouse);
    const Figures polling = measure("baseline: 2 ms mailbox poll", pollingExecutor, mouse);
    std::printf("ratio baseline/waiting: p50 %.1fx  p99 %.1fx\n", polling.p50 / waiting.p50,
                polling.p99 / waiting.p99);
    vux::bench::figure("press to action, p50 (baseline: executor polling every 2 ms)", waiting.p50,
                       polling.p50, "us");
    vux::bench::figure("press to action, p99 (baseline: executor polling every 2 ms)", waiting.p99,
                       polling.p99, "us");
    return 0;
}
