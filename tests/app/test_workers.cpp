// The reader and the executor ask for real-time scheduling on their own
// threads; the blink and animation workers do not.

#include "app/AppState.h"
#include "app/Workers.h"
#include "platform/process/RealtimeScheduling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace vux {
namespace {

class RecordingRealtime final : public RealtimeScheduling {
public:
    RealtimeGrant makeCurrentThreadRealtime() override {
        std::lock_guard lock(m_);
        threads_.insert(std::this_thread::get_id());
        ++calls_;
        return RealtimeGrant::Refused;
    }
    int calls() const {
        std::lock_guard lock(m_);
        return calls_;
    }
    std::size_t threads() const {
        std::lock_guard lock(m_);
        return threads_.size();
    }

private:
    mutable std::mutex m_;
    std::set<std::thread::id> threads_;
    int calls_ = 0;
};

TEST(Workers, ReaderAndExecutorAskForRealtimeEachOnItsOwnThread) {
    AppState state;
    RecordingRealtime realtime;
    state.platform.realtime = &realtime;
    std::atomic<bool> onDemandRan{false};
    {
        Workers workers(state);
        workers.startReader();
        workers.startExecutor();
        workers.startOnDemand([&](std::stop_token) { onDemandRan = true; });
        workers.stopAll();
    }
    EXPECT_TRUE(onDemandRan);
    EXPECT_EQ(realtime.calls(), 2);
    EXPECT_EQ(realtime.threads(), 2u);
}

TEST(Workers, RunAndStopWithoutARealtimeService) {
    AppState state;
    ASSERT_EQ(state.platform.realtime, nullptr);
    std::atomic<bool> onDemandRan{false};
    {
        Workers workers(state);
        workers.startReader();
        workers.startExecutor();
        workers.startOnDemand([&](std::stop_token) { onDemandRan = true; });
        // The executor runs: it takes an event (of no button) from the mailbox
        // and empties it.
        state.mailbox.eventCode = 0;
        state.mailbox.eventPending.store(1);
        state.mailbox.eventPending.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (state.mailbox.eventPending.load() != 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(state.mailbox.eventPending.load(), 0) << "the executor does not run";
        workers.stopAll();
    }
    EXPECT_TRUE(onDemandRan);
}

} // namespace
} // namespace vux
