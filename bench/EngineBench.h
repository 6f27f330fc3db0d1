#pragma once
// Pieces the engine benchmarks share: the 1000-event macro with 5 ms delays,
// and a virtual mouse served on a thread of its own.

#include "bench/Report.h"
#include "bench/TimestampInjector.h"
#include "device/DeviceLink.h"
#include "device/Discovery.h"
#include "macros/MacroTable.h"
#include "platform/SteadyClock.h"
#include "platform/hid/VirtualMouseBackend.h"
#include "platform/hid/VirtualMouseServer.h"
#include "state/AppState.h"
#include "tools/virtual-mouse/VirtualMouseDescriptor.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace vux::bench {

inline constexpr int kMacroDelayMs = 5;

// 1000 events; a short run plays one repetition of 250.
inline int macroEvents() {
    return runLength(1000, 250);
}

// A macro slot holds 255 events; 1000 events are four repetitions of 250
// alternating presses and releases of A.
inline MacroSlot thousandEventMacro() {
    MacroSlot macro{};
    macro.name[0] = u'B';
    macro.eventCount = 250;
    for (int k = 0; k < 250; ++k) {
        macro.events[k] = {0x41, static_cast<uint8_t>(k % 2 + 1)};
        macro.delays[k] = kMacroDelayMs;
    }
    macro.repeatEnabled = 1;
    macro.repeatCount = macroEvents() / 250;
    return macro;
}

// The TESK mouse as a virtual one in a folder of its own; needs a QCoreApplication.
class ServedVirtualMouse {
public:
    ServedVirtualMouse()
        : server({DeviceLink::vendorId, DeviceLink::productId,
                  tools::virtualMouseReportDescriptor({})},
                 folder.path()) {
        if (!server.plug()) {
            std::fprintf(stderr, "cannot create the virtual mouse\n");
            std::exit(1);
        }
        serving_ = std::jthread([this](std::stop_token stop) {
            server.serve(
                -1, [](const std::string&) { return true; }, [](std::span<const uint8_t>) {}, stop);
        });
    }
    ~ServedVirtualMouse() {
        serving_.request_stop();
        server.unplug();
        serving_.join();
    }
    ServedVirtualMouse(const ServedVirtualMouse&) = delete;
    ServedVirtualMouse& operator=(const ServedVirtualMouse&) = delete;

    QTemporaryDir folder;
    hid::virt::VirtualMouseServer server;

private:
    std::jthread serving_;
};

using Worker = std::function<void(AppState&, std::stop_token)>;

// Press to first injection, in microseconds, of each of a number of presses:
// a press report leaves the virtual mouse's socket, the reader worker takes
// it into the mailbox, the executor worker carries out the button's function
// (mute: a press and a release of its key) into a timestamping injector.
inline std::vector<double> pressLatencies(ServedVirtualMouse& mouse, int presses,
                                          const Worker& readerBody, const Worker& executorBody) {
    using namespace std::chrono;
    constexpr int kButton = 4; // device code 5
    constexpr uint8_t kPress = 245;
    constexpr int32_t kMute = 26;
    AppState state;
    hid::VirtualMouseBackend backend(mouse.folder.path());
    SteadyClock clock;
    TimestampInjector injector(2 * static_cast<std::size_t>(presses) + 2);
    state.platform.hid = &backend;
    state.platform.clock = &clock;
    state.platform.injector = &injector;
    state.profile.keyFunc[kButton - 1] = kMute;
    state.derived.applied.settings.keyFunc[kButton - 1] = kMute;
    if (discoverDevice(state) != 1) {
        std::fprintf(stderr, "the virtual mouse was not found\n");
        std::exit(1);
    }
    std::jthread reader([&](std::stop_token stop) { readerBody(state, stop); });
    std::jthread executor([&](std::stop_token stop) { executorBody(state, stop); });

    std::vector<uint8_t> press(9, 0), release(9, 0);
    press[0] = release[0] = 6;
    press[1] = kPress;
    std::vector<double> latency;
    for (int i = 0; i < presses; ++i) {
        const auto sent = steady_clock::now();
        mouse.server.sendInput(press);
        const auto first = 2 * static_cast<std::size_t>(i);
        if (!injector.waitForCount(first + 2, seconds(5))) {
            std::fprintf(stderr, "press %d was not carried out\n", i);
            std::exit(1);
        }
        latency.push_back(duration<double, std::micro>(injector.times()[first] - sent).count());
        mouse.server.sendInput(release);
        // Let the reader take the release and the executor empty the mailbox,
        while (state.mailbox.eventPending.load(std::memory_order_acquire) != 0)
            std::this_thread::sleep_for(microseconds(200));
        // and finish the pause that follows each report before the next press;
        // the spacing varies so that presses meet a polling loop at every phase.
        std::this_thread::sleep_for(milliseconds(10) + microseconds((i * 733) % 3000));
    }
    executor.request_stop();
    reader.request_stop();
    return latency;
}

} // namespace vux::bench
