// The reader and the executor ask for real-time scheduling on their own
// threads; the blink and animation workers do not.

#include "app/Workers.h"
#include "engine/BackgroundTasks.h"
#include "platform/process/RealtimeScheduling.h"
#include "settings/FunctionCodes.h"
#include "state/AppState.h"
#include "tests/engine/RecordingInjector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace vux {
namespace {

class RecordingRealtime final : public RealtimeScheduling {
public:
    // A request waits until release(): a RealtimeKit that does not answer.
    explicit RecordingRealtime(bool hangs = false) : hangs_(hangs) {}

    RealtimeGrant makeThreadRealtime(int64_t thread) override {
        std::unique_lock lock(m_);
        threads_.insert(thread);
        askers_.insert(std::this_thread::get_id());
        ++calls_;
        asked_.notify_all();
        released_.wait(lock, [this] { return !hangs_; });
        return RealtimeGrant::Refused;
    }
    void release() {
        std::lock_guard lock(m_);
        hangs_ = false;
        released_.notify_all();
    }
    bool waitForCalls(int n) {
        std::unique_lock lock(m_);
        return asked_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_ >= n; });
    }
    int calls() const {
        std::lock_guard lock(m_);
        return calls_;
    }
    std::set<int64_t> threads() const {
        std::lock_guard lock(m_);
        return threads_;
    }
    std::size_t askers() const {
        std::lock_guard lock(m_);
        return askers_.size();
    }

private:
    mutable std::mutex m_;
    std::condition_variable asked_;
    std::condition_variable released_;
    std::set<int64_t> threads_;
    std::set<std::thread::id> askers_;
    int calls_ = 0;
    bool hangs_;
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
    EXPECT_EQ(realtime.threads().size(), 2u);
    EXPECT_EQ(realtime.askers(), 2u);
}

// With a worker for slow requests, that worker asks for the reader and the
// executor by their thread ids while they already run: a RealtimeKit that
// never answers keeps no press waiting.
TEST(Workers, AHungRealtimeRequestKeepsNoPressWaiting) {
    AppState state;
    RecordingRealtime realtime(true);
    test::RecordingInjector injector;
    state.platform.realtime = &realtime;
    state.platform.injector = &injector;
    state.derived.applied.settings.keyFunc[0] = 26; // button 1: the mute key
    BackgroundTasks background;
    state.platform.background = &background;
    {
        Workers workers(state);
        workers.startReader();
        workers.startExecutor();
        ASSERT_TRUE(realtime.waitForCalls(1));
        state.mailbox.eventCode = static_cast<uint8_t>(240 + buttonHwCode[0]);
        state.mailbox.eventPending.store(1, std::memory_order_release);
        state.mailbox.eventPending.notify_all();
        EXPECT_TRUE(injector.waitForCount(2)) << "the press is carried out meanwhile";
        realtime.release();
        ASSERT_TRUE(realtime.waitForCalls(2));
        workers.stopAll();
    }
    background.stop();
    EXPECT_EQ(realtime.threads().size(), 2u);
    EXPECT_EQ(realtime.askers(), 1u) << "one worker asks for both";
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
