// The reader and the executor ask for real-time scheduling on their own
// threads; the blink and animation workers do not.

#include "app/AppState.h"
#include "app/Workers.h"
#include "platform/process/RealtimeScheduling.h"

#include <gtest/gtest.h>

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

TEST(Workers, RunWithoutARealtimeService) {
    AppState state;
    Workers workers(state);
    workers.startReader();
    workers.startExecutor();
    workers.stopAll();
    SUCCEED();
}

} // namespace
} // namespace vux
