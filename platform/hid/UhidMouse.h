#pragma once
// The device side of a mouse made by the kernel's uhid driver: each report
// descriptor becomes one HID device on the kernel's bus, with its own hidraw
// node, so any program (ours included) meets it exactly like a USB mouse. A
// composite USB mouse presents one interface per collection: pass one
// descriptor per collection for that shape, or a single one with them all.
//
// Everything runs on the thread that calls serve(): plug(), unplug() and
// sendInput() are called from its line handler (or before and after serve()).

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vux::hid {

class UhidMouse {
public:
    using FeatureHandler = std::function<void(std::span<const uint8_t> report)>;
    // Returns false to end serve().
    using LineHandler = std::function<bool(const std::string& line)>;

    // inputDevice: the index of the descriptor whose device sends the input
    // reports of sendInput().
    UhidMouse(uint16_t vendorId, uint16_t productId, std::vector<std::vector<uint8_t>> descriptors,
              std::size_t inputDevice);
    ~UhidMouse();
    UhidMouse(const UhidMouse&) = delete;
    UhidMouse& operator=(const UhidMouse&) = delete;

    // Creates the devices and returns once the kernel shows the hidraw node of
    // each. On failure, *error says why in one line.
    bool plug(QString* error);
    // Destroys the devices; the kernel removes their nodes.
    void unplug();
    bool plugged() const { return !devices_.empty(); }
    // The hidraw nodes of the plugged devices, in descriptor order.
    std::vector<QString> hidrawNodes() const;

    void sendInput(std::span<const uint8_t> report);

    // Answers the kernel's requests and reads command lines from lineFd until a
    // line handler returns false or lineFd ends.
    void serve(int lineFd, const LineHandler& onLine, const FeatureHandler& onFeature);

private:
    struct Device {
        int fd = -1;
        QString phys;       // tells our devices apart in sysfs
        QString hidrawNode; // once the kernel has made it
    };
    // Handles one event of the kernel on device d; false when its fd failed.
    bool handleEvent(Device& d, const FeatureHandler* onFeature);
    bool waitForNodes(QString* error);

    uint16_t vendorId_;
    uint16_t productId_;
    std::vector<std::vector<uint8_t>> descriptors_;
    std::size_t inputDevice_;
    std::vector<Device> devices_;
    int plugCount_ = 0;
};

} // namespace vux::hid
