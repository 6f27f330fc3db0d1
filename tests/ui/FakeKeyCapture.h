#pragma once
// A key capture that grants (or refuses) the keyboard and hands on the keys a
// test types, counting its starts and stops.

#include "platform/input/KeyCapture.h"

namespace vux::test {

class FakeCapture final : public KeyCapture {
public:
    explicit FakeCapture(bool grants, int* live) : grants_(grants), live_(live) { ++*live_; }
    ~FakeCapture() override { --*live_; }
    bool start(Sink sink) override {
        ++starts;
        if (!grants_)
            return false;
        sink_ = std::move(sink);
        running_ = true;
        return true;
    }
    void stop() override {
        if (running_)
            ++stops;
        running_ = false;
    }
    bool running() const override { return running_; }
    void type(int32_t kind, uint8_t vk) {
        if (running_)
            sink_(kind, vk);
    }
    int starts = 0;
    int stops = 0;

private:
    bool grants_;
    int* live_;
    Sink sink_;
    bool running_ = false;
};

} // namespace vux::test
