/*
 * Fakes of the HID backend and desktop settings that record what the device link asks of them. A
 * FakeHidBackend lists the interfaces a test adds and gives out channels that all share its one
 * FeatureLog and its one InputQueue. Every feature channel opened from one backend therefore
 * writes into the same log, and every input channel reads the same queue. The test pushes input
 * reports and unplugs through the queue, and reads sent reports through the log. FakeDesktop
 * returns whatever values the test sets and logs each setter call.
 */
#pragma once
// Fakes of the HID backend and the desktop settings that record what the
// device link asks of them.

#include "platform/desktop/DesktopSettings.h"
#include "platform/hid/HidBackend.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace vux::test {

// Shared between the backend and every feature channel it opens. take() returns all reports sent
// so far and leaves the log empty, so each take sees only reports sent since the previous one.
struct FeatureLog {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> reports;

    std::vector<std::vector<uint8_t>> take() {
        std::lock_guard lock(mutex);
        return std::exchange(reports, {});
    }
};

// Sending always succeeds and keeps a copy of the bytes, and gone() is always false, so the write
// side never looks unplugged.
class FakeFeatureChannel : public hid::FeatureChannel {
public:
    explicit FakeFeatureChannel(std::shared_ptr<FeatureLog> log) : log_(std::move(log)) {}
    bool sendFeatureReport(std::span<const uint8_t> report) override {
        std::lock_guard lock(log_->mutex);
        log_->reports.emplace_back(report.begin(), report.end());
        return true;
    }
    bool gone() const override { return false; }

private:
    std::shared_ptr<FeatureLog> log_;
};

// Input reports queued by the test; a read blocks until one is there, the
// device is unplugged, or stop is requested.
class InputQueue {
public:
    void push(std::vector<uint8_t> report) {
        {
            std::lock_guard lock(mutex_);
            reports_.push_back(std::move(report));
        }
        cv_.notify_all();
    }
    // After this, every pop returns -1, including a pop that is already waiting, even when reports
    // are still queued.
    void unplug() {
        {
            std::lock_guard lock(mutex_);
            gone_ = true;
        }
        cv_.notify_all();
    }
    bool gone() const {
        std::lock_guard lock(mutex_);
        return gone_;
    }
    // Returns -1 when stop is requested, because the stop_token wait then yields false, and also
    // when the device is unplugged. Otherwise it takes the oldest report, cut down to the buffer:
    // a 9-byte report read into a 4-byte buffer returns 4, and the remaining bytes are lost.
    int pop(std::span<uint8_t> buffer, std::stop_token stop) {
        std::unique_lock lock(mutex_);
        // A read is counted before it waits, so reads_ > consumed_ means a reader has entered pop
        // and not yet taken anything; the notify lets waitDrained see it.
        ++reads_;
        cv_.notify_all();
        if (!cv_.wait(lock, stop, [&] { return gone_ || !reports_.empty(); }) || gone_)
            return -1;
        std::vector<uint8_t> r = std::move(reports_.front());
        reports_.pop_front();
        const std::size_t n = std::min(r.size(), buffer.size());
        std::copy_n(r.begin(), n, buffer.begin());
        consumed_++;
        // Wakes waitDrained once a report is consumed.
        cv_.notify_all();
        return static_cast<int>(n);
    }
    // Waits until the reader has taken every queued report and is back in a read.
    bool waitDrained(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // Returns false on timeout. Example: after two pushes, the reader pops both (reads 2,
        // consumed 2) and calls again (reads 3), so the queue counts as drained.
        return cv_.wait_for(lock, timeout, [&] { return reports_.empty() && reads_ > consumed_; });
    }
    int reads() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable_any cv_;
    std::deque<std::vector<uint8_t>> reports_;
    bool gone_ = false;
    int reads_ = 0;
    int consumed_ = 0;
};

class FakeInputChannel : public hid::InputChannel {
public:
    explicit FakeInputChannel(std::shared_ptr<InputQueue> queue) : queue_(std::move(queue)) {}
    int readReport(std::span<uint8_t> buffer, std::stop_token stop) override {
        return queue_->pop(buffer, stop);
    }
    bool gone() const override { return queue_->gone(); }

private:
    std::shared_ptr<InputQueue> queue_;
};

class FakeHidBackend : public hid::HidBackend {
public:
    std::vector<hid::InterfaceInfo> interfaces;
    std::shared_ptr<FeatureLog> features = std::make_shared<FeatureLog>();
    std::shared_ptr<InputQueue> input = std::make_shared<InputQueue>();
    // When set, both opens still record their path in opened, then return nullptr.
    bool failOpens = false;
    hid::OpenFailure failure = hid::OpenFailure::Other; // why, when opens fail
    std::vector<QString> opened;                        // "read PATH" / "write PATH"

    std::vector<hid::InterfaceInfo> enumerate() override { return interfaces; }
    std::unique_ptr<hid::InputChannel> openInput(const QString& path) override {
        opened.push_back(QStringLiteral("read ") + path);
        if (failOpens)
            return nullptr;
        return std::make_unique<FakeInputChannel>(input);
    }
    std::unique_ptr<hid::FeatureChannel> openFeature(const QString& path) override {
        opened.push_back(QStringLiteral("write ") + path);
        if (failOpens)
            return nullptr;
        return std::make_unique<FakeFeatureChannel>(features);
    }
    hid::OpenFailure lastOpenFailure() const override {
        return failOpens ? failure : hid::OpenFailure::None;
    }
    // The callback is dropped, so no device change ever reaches the link.
    void watch(std::function<void(const hid::DeviceChange&)>) override {}

    // The mouse's three collections as the TESK mouse presents them.
    void addMouse(const QString& base, uint16_t featureLength = 9, uint16_t inputLength = 9) {
        // Three collections under base#0, #1 and #2, all with vendor 0x18F8 and product 0x0F99.
        // Collection #1 carries inputLength in its third slot and #2 carries featureLength in its
        // fifth.
        interfaces.push_back({base + "#0", true, 0x18F8, 0x0F99, {0x0001, 0x0002, 5, 0, 0}});
        interfaces.push_back(
            {base + "#1", true, 0x18F8, 0x0F99, {0xFF00, 0x0001, inputLength, 0, 0}});
        interfaces.push_back(
            {base + "#2", true, 0x18F8, 0x0F99, {0xFF01, 0x0001, 0, 0, featureLength}});
    }
    void addOther(const QString& path) {
        // A device with other vendor and product ids than the mouse.
        interfaces.push_back({path, true, 0x046D, 0xC077, {0x0001, 0x0002, 4, 0, 0}});
    }
};

class FakeDesktop : public DesktopSettings {
public:
    // A query returns these values as they are; resetting one makes that query fail. Each setter
    // logs its argument and reports success.
    std::optional<int> speed = 10;
    std::optional<int> lines = 3;
    std::vector<int> speedsSet;
    std::vector<int> linesSet;

    std::optional<int> pointerSpeed() override { return speed; }
    bool setPointerSpeed(int s) override {
        speedsSet.push_back(s);
        return true;
    }
    std::optional<int> wheelScrollLines() override { return lines; }
    bool setWheelScrollLines(int l) override {
        linesSet.push_back(l);
        return true;
    }
};

} // namespace vux::test
