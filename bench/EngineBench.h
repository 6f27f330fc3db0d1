#pragma once
// Pieces the engine benchmarks share: the 1000-event macro with 5 ms delays,
// and a virtual mouse served on a thread of its own.

#include "device/DeviceLink.h"
#include "macros/MacroTable.h"
#include "platform/hid/VirtualMouseServer.h"
#include "tools/virtual-mouse/VirtualMouseDescriptor.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vux::bench {

inline constexpr int kMacroEvents = 1000;
inline constexpr int kMacroDelayMs = 5;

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
    macro.repeatCount = kMacroEvents / 250;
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

} // namespace vux::bench
