/*
 * Runs posted jobs one at a time, in order, on one owned worker thread; stop() clears the queue,
 * blocks further posts and joins the worker, and the destructor calls it.
 */
#include "engine/BackgroundTasks.h"

namespace vux {

BackgroundTasks::BackgroundTasks() : worker_([this](std::stop_token stop) { run(stop); }) {}

BackgroundTasks::~BackgroundTasks() {
    stop();
}

void BackgroundTasks::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BackgroundTasks::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        jobs_.clear();
    }
    worker_.request_stop();
    if (worker_.joinable())
        worker_.join();
}

void BackgroundTasks::run(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // False only when stop was requested with the queue empty; stop() empties it first.
            if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); }))
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(stop);
    }
}

} // namespace vux
