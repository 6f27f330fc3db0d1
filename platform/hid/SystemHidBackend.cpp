/*
 * Combines the hidraw backend and the virtual mouse backend behind one HidBackend. enumerate()
 * lists hidraw interfaces first, then virtual ones. Each open goes to hidraw when its owns()
 * accepts the path, and to the virtual backend otherwise.
 */
#include "platform/hid/SystemHidBackend.h"

#include "platform/hid/HidrawBackend.h"
#include "platform/hid/VirtualMouseBackend.h"

namespace vux::hid {

namespace {

class SystemHidBackend : public HidBackend {
public:
    std::vector<InterfaceInfo> enumerate() override {
        std::vector<InterfaceInfo> all = hidraw_.enumerate();
        std::vector<InterfaceInfo> virtualMice = virtual_.enumerate();
        all.insert(all.end(), virtualMice.begin(), virtualMice.end());
        return all;
    }

    std::unique_ptr<InputChannel> openInput(const QString& path) override {
        last_ = hidraw_.owns(path) ? static_cast<HidBackend*>(&hidraw_) : &virtual_;
        return last_->openInput(path);
    }

    std::unique_ptr<FeatureChannel> openFeature(const QString& path) override {
        last_ = hidraw_.owns(path) ? static_cast<HidBackend*>(&hidraw_) : &virtual_;
        return last_->openFeature(path);
    }

    // Reports the failure of whichever backend handled the last open, or None before any open.
    OpenFailure lastOpenFailure() const override {
        return last_ ? last_->lastOpenFailure() : OpenFailure::None;
    }

    void watch(std::function<void(const DeviceChange&)> onChange) override {
        // onChange is copied into the hidraw backend before being moved into the virtual one, so
        // both get the callback.
        hidraw_.watch(onChange);
        virtual_.watch(std::move(onChange));
    }

private:
    HidrawBackend hidraw_;
    VirtualMouseBackend virtual_;
    HidBackend* last_ = nullptr; // the backend of the last open
};

} // namespace

std::unique_ptr<HidBackend> makeSystemHidBackend() {
    return std::make_unique<SystemHidBackend>();
}

} // namespace vux::hid
