#pragma once
// A clock for tests: time stands still until someone sleeps, and a sleep moves
// it to the deadline at once (plus an optional lateness, as a busy machine
// would wake up late). A hook runs at each sleep so a test can act "during" a
// delay: set a stop request, edit the macro table. An action set for a moment
// runs when a sleep passes that moment, the clock standing at it; a sleep
// whose stop it requests ends there, as a real wait wakes on a stop, and one
// that is asked to sleep when stop is already requested returns at once.

#include "platform/Clock.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace vux::test {

class FakeClock final : public Clock {
public:
    using Hook = std::function<void(int sleepIndex)>;

    TimePoint now() const override {
        std::lock_guard lock(m_);
        return now_;
    }

    bool sleepUntil(TimePoint deadline, std::stop_token stop) override {
        Hook hook;
        int index;
        {
            std::unique_lock lock(m_);
            index = static_cast<int>(sleeps_.size());
            sleeps_.push_back(deadline - now_);
            if (stop.stop_requested())
                return false;
            while (!actions_.empty() && actions_.front().first <= deadline) {
                const auto [when, action] = actions_.front();
                actions_.erase(actions_.begin());
                now_ = std::max(now_, when);
                lock.unlock();
                action();
                lock.lock();
                if (stop.stop_requested())
                    return false;
            }
            if (deadline > now_)
                now_ = deadline;
            now_ += index < static_cast<int>(lateness_.size())
                        ? lateness_[static_cast<std::size_t>(index)]
                        : defaultLateness_;
            hook = hook_;
        }
        if (hook)
            hook(index);
        return !stop.stop_requested();
    }

    // Runs action once, when a sleep reaches the moment `at` from the clock's start.
    void at(Duration at, std::function<void()> action) {
        std::lock_guard lock(m_);
        const TimePoint when = TimePoint{} + at;
        auto it = actions_.begin();
        while (it != actions_.end() && it->first <= when)
            ++it;
        actions_.insert(it, {when, std::move(action)});
    }
    void setHook(Hook hook) {
        std::lock_guard lock(m_);
        hook_ = std::move(hook);
    }
    // Every wake-up comes this late; per-sleep values override it.
    void setLateness(Duration late) {
        std::lock_guard lock(m_);
        defaultLateness_ = late;
    }
    void setLatenessOf(std::vector<Duration> perSleep) {
        std::lock_guard lock(m_);
        lateness_ = std::move(perSleep);
    }
    // What each sleep asked for: deadline minus the time when it was called.
    std::vector<Duration> sleeps() const {
        std::lock_guard lock(m_);
        return sleeps_;
    }
    Duration elapsed() const { return now() - TimePoint{}; }

private:
    mutable std::mutex m_;
    TimePoint now_{};
    std::vector<Duration> sleeps_;
    std::vector<Duration> lateness_;
    Duration defaultLateness_{};
    Hook hook_;
    std::vector<std::pair<TimePoint, std::function<void()>>> actions_; // by time
};

} // namespace vux::test
