#pragma once
// Real-time scheduling for the two workers that carry a button press to its
// action (the device reader and the executor), asked for the way desktop audio
// asks: directly with sched_setscheduler where the process may, else through
// RealtimeKit on the system bus. Where neither allows it the thread keeps its
// normal priority and nothing is reported.

#include <QString>

#include <cstdint>
#include <memory>

namespace vux {

enum class RealtimeGrant {
    Refused, // neither way allowed it: normal priority
    Direct,  // sched_setscheduler
    RealtimeKit,
};

// The kernel's id of the calling thread, which a request names.
int64_t currentThreadId();

class RealtimeScheduling {
public:
    virtual ~RealtimeScheduling() = default;
    // Asks for real-time scheduling of thread (a thread of this process, by
    // currentThreadId). Asking RealtimeKit can wait seconds on the system bus,
    // so a thread that must not wait has another one ask for it.
    virtual RealtimeGrant makeThreadRealtime(int64_t thread) = 0;
    RealtimeGrant makeCurrentThreadRealtime() { return makeThreadRealtime(currentThreadId()); }
};

// A low real-time priority: it runs before every normal thread yet stays
// below the sound server's threads.
inline constexpr int kRealtimePriority = 5;

// The system's: sched_setscheduler first, then RealtimeKit on the bus at
// systemBusAddress (empty: the system bus). Children the program starts never
// inherit the policy.
std::unique_ptr<RealtimeScheduling> makeRealtimeScheduling(QString systemBusAddress = {});

// Asks only RealtimeKit on the bus at busAddress (tests use a private bus).
std::unique_ptr<RealtimeScheduling> makeRealtimeKitScheduling(QString busAddress);

// The scheduling policy of the calling thread is a real-time one.
bool currentThreadIsRealtime();

} // namespace vux
