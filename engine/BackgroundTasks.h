#pragma once
// A worker of its own for calls that may wait on another process (the session
// bus, RealtimeKit), so that the executor and the reader hand them over and go
// on at once. Jobs run one after another in the order posted.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vux {

class BackgroundTasks {
public:
    using Job = std::function<void(std::stop_token)>;

    BackgroundTasks();
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    // Queues a job and returns at once; callable from any thread. Jobs posted
    // after stop() are dropped.
    void post(Job job);

    // Drops the jobs not yet started, asks the running one to stop (through
    // its stop token) and joins the worker once it has returned.
    void stop();

private:
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> jobs_;
    bool stopped_ = false;
    std::jthread worker_;
};

} // namespace vux
