#pragma once
// A request to stop the action in progress, raised by one thread and seen by
// another both as a flag it reads between steps and as a stop token that ends
// its waits at once (Clock::sleepUntil). Clearing the request gives the next
// action a token of its own, so a stop never carries over to it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace vux {

class StopRequest {
public:
    StopRequest() = default;
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // 1 raises the request, any other value clears it.
    StopRequest& operator=(int32_t value) {
        store(value);
        return *this;
    }
    operator int32_t() const { return load(); }
    int32_t load() const { return raised_.load(std::memory_order_acquire) ? 1 : 0; }

    void store(int32_t value) {
        std::lock_guard guard(lock_);
        if (value == 1) {
            raised_.store(true, std::memory_order_release);
            // Wakes every wait on the token, on the waiting threads' own locks.
            source_.request_stop();
            return;
        }
        raised_.store(false, std::memory_order_release);
        if (source_.stop_requested())
            source_ = std::stop_source();
    }

    // Stopped as soon as the request is raised, until it is cleared.
    std::stop_token token() const {
        std::lock_guard guard(lock_);
        return source_.get_token();
    }

private:
    // Orders raising against clearing, so a token handed out after a clear
    // never belongs to the stopped source.
    mutable std::mutex lock_;
    std::stop_source source_;
    std::atomic<bool> raised_{false};
};

} // namespace vux
