// Real-time scheduling of a worker: directly where the process may (as root,
// or with CAP_SYS_NICE), and through a fake RealtimeKit on a private bus.

#include "platform/process/RealtimeScheduling.h"
#include "tests/support/CoreApp.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace vux {
namespace {

// Answers like RealtimeKit; records the thread and priority it was asked for.
class FakeRealtimeKit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtTimeUSecMax)

public:
    int maxRealtimePriority() const { return maxPriority; }
    // A fixed CPU-time ceiling. The test checks that the client has lowered RLIMIT_RTTIME to at
    // most this value before it asks.
    qlonglong rtTimeUSecMax() const { return 200000; }

    int maxPriority = 20;
    qulonglong thread = 0;
    uint priority = 0;
    // The hard RLIMIT_RTTIME seen when MakeThreadRealtime runs. The fake lives in the client's own
    // process, so it sees the limit the client set before calling.
    rlim_t rtTimeLimitAtCall = 0;

public slots:
    // Records the arguments and returns nothing, which the client is expected to take as success.
    void MakeThreadRealtime(qulonglong threadId, uint threadPriority) {
        rlimit limit{};
        ::getrlimit(RLIMIT_RTTIME, &limit);
        rtTimeLimitAtCall = limit.rlim_max;
        thread = threadId;
        priority = threadPriority;
    }
};

using test::PrivateBus;

class RealtimeTest : public ::testing::Test {
protected:
    vux::test::CoreApp qt;
};

// The bus address leads nowhere, so only the direct path can grant real time. The request runs on
// its own thread so that the main thread can be checked as unchanged.
TEST_F(RealtimeTest, DirectRequestIsNotInheritedByChildren) {
    RealtimeGrant grant = RealtimeGrant::Refused;
    bool realtime = false;
    int childPolicy = -1;
    std::thread worker([&] {
        grant = makeRealtimeScheduling(QStringLiteral("unix:path=/nonexistent"))
                    ->makeCurrentThreadRealtime();
        realtime = currentThreadIsRealtime();
        // The child reports its own policy through its exit status. Using _exit skips the
        // destructors and atexit handlers of the copied test process, and the 0xff mask keeps the
        // value within the eight bits an exit status carries.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(::sched_getscheduler(0) & 0xff);
        int status = 0;
        ::waitpid(child, &status, 0);
        childPolicy = WEXITSTATUS(status);
    });
    worker.join();
    EXPECT_FALSE(currentThreadIsRealtime()) << "only the asking thread changes";
    // Without root or CAP_SYS_NICE the request is refused. In that case the thread must not be
    // real time either, and the test is skipped.
    if (grant == RealtimeGrant::Refused) {
        EXPECT_FALSE(realtime);
        GTEST_SKIP() << "this process may not set a real-time policy";
    }
    EXPECT_EQ(grant, RealtimeGrant::Direct);
    EXPECT_TRUE(realtime);
    EXPECT_EQ(childPolicy, SCHED_OTHER);
}

TEST_F(RealtimeTest, RealtimeKitIsAskedForTheCallingThreadWithTheCpuLimitSet) {
    test::PrivateBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon";
    FakeRealtimeKit rtkit;
    // With the limit set to 3, the priority asked for must be capped at 3.
    rtkit.maxPriority = 3;
    QDBusConnection service = bus.connect();
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), &rtkit,
                                       QDBusConnection::ExportAllSlots |
                                           QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.RealtimeKit1")));

    RealtimeGrant grant = RealtimeGrant::Refused;
    pid_t tid = 0;
    PrivateBus::runWhileServing([&] {
        tid = ::gettid();
        // The thread id is read on the same thread that asks, so the fake's recorded id must match
        // it.
        grant = makeRealtimeKitScheduling(bus.address())->makeCurrentThreadRealtime();
    });
    EXPECT_EQ(grant, RealtimeGrant::RealtimeKit);
    EXPECT_EQ(rtkit.thread, static_cast<qulonglong>(tid));
    EXPECT_EQ(rtkit.priority, 3u) << "never above what RealtimeKit allows";
    EXPECT_LE(rtkit.rtTimeLimitAtCall, rlim_t{200000});
}

TEST_F(RealtimeTest, WithoutRealtimeKitTheThreadStaysAsItIs) {
    test::PrivateBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon";
    // Both grants start as Direct, so Refused must come from the calls. The first has a bus with
    // no RealtimeKit name on it, the second no bus at all.
    RealtimeGrant grant = RealtimeGrant::Direct;
    PrivateBus::runWhileServing(
        [&] { grant = makeRealtimeKitScheduling(bus.address())->makeCurrentThreadRealtime(); });
    EXPECT_EQ(grant, RealtimeGrant::Refused);
    grant = RealtimeGrant::Direct;
    PrivateBus::runWhileServing([&] {
        grant = makeRealtimeKitScheduling(QStringLiteral("unix:path=/nonexistent"))
                    ->makeCurrentThreadRealtime();
    });
    EXPECT_EQ(grant, RealtimeGrant::Refused);
}

} // namespace
} // namespace vux

#include "test_realtime_scheduling.moc"
