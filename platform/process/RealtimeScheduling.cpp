/*
 * Puts a thread of this process under SCHED_FIFO at kRealtimePriority, first with
 * sched_setscheduler when the process may do that, else by asking RealtimeKit over D-Bus.
 * askRealtimeKit reads two RealtimeKit properties and lowers this process's RLIMIT_RTTIME to the
 * limit RealtimeKit allows. Only then does it call MakeThreadRealtime, with the priority capped at
 * RealtimeKit's maximum. SystemRealtime chains the two ways and reports which one worked. The two
 * factories differ only in whether the direct way is tried.
 */
#include "platform/process/RealtimeScheduling.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariant>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

namespace vux {

namespace {

const QString kService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
const QString kInterface = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Each of the three blocking calls in askRealtimeKit (two property reads, then the request) waits
// at most this long, so one request can block for about six seconds.
constexpr int kCallTimeoutMs = 2000;

// thread is a kernel thread id from gettid, which sched_setscheduler takes in place of a pid. A
// false result sends the caller on to RealtimeKit.
bool setDirectly(int64_t thread) {
    sched_param param{};
    param.sched_priority = kRealtimePriority;
    // Reset on fork: programs started from these threads (a terminal, the
    // calculator) run at normal priority.
    return ::sched_setscheduler(static_cast<pid_t>(thread), SCHED_FIFO | SCHED_RESET_ON_FORK,
                                &param) == 0;
}

// Reads one RealtimeKit property through Properties.Get. The reply's single argument is a variant,
// unwrapped and converted to a 64-bit integer. An error reply, a timeout, an empty reply or a
// value that does not convert all give nullopt.
std::optional<qlonglong> rtkitProperty(QDBusConnection& bus, const QString& name) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    call << kInterface << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong value =
        reply.arguments().front().value<QDBusVariant>().variant().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

// RealtimeKit grants real-time scheduling only to a process that limits the
// CPU time a real-time thread may use without blocking (RLIMIT_RTTIME) to at
// most what it allows; a thread that spins past it gets SIGXCPU instead of
// freezing the desktop.
bool limitRealtimeCpu(qlonglong maxMicroseconds) {
    // A limit of zero or below cannot be obeyed, so the request is refused before anything
    // changes.
    if (maxMicroseconds <= 0)
        return false;
    rlimit limit{};
    // A finite hard limit already at or below the allowed value is kept. For example, a hard limit
    // of 100000 µs against an allowed 200000 needs no setrlimit; raising it would need privilege
    // anyway.
    if (::getrlimit(RLIMIT_RTTIME, &limit) == 0 && limit.rlim_max != RLIM_INFINITY &&
        limit.rlim_max <= static_cast<rlim_t>(maxMicroseconds))
        return true;
    // Otherwise the soft and hard limits are both set to the allowed value.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(maxMicroseconds);
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool askRealtimeKit(const QString& busAddress, int64_t thread) {
    // Qt names each connectToBus connection, so each private connection gets its own number. The
    // counter is atomic so that threads asking at once get distinct names.
    static std::atomic<int> connectionNumber{0};
    QDBusConnection bus =
        busAddress.isEmpty()
            ? QDBusConnection::systemBus()
            : QDBusConnection::connectToBus(busAddress,
                                            QStringLiteral("vux-rtkit-%1").arg(++connectionNumber));
    if (!bus.isConnected())
        return false;
    const auto maxPriority = rtkitProperty(bus, QStringLiteral("MaxRealtimePriority"));
    const auto maxRtTime = rtkitProperty(bus, QStringLiteral("RTTimeUSecMax"));
    // A maximum priority below 1 means RealtimeKit grants no real-time priority at all.
    if (!maxPriority || !maxRtTime || *maxPriority < 1 || !limitRealtimeCpu(*maxRtTime))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("MakeThreadRealtime"));
    // The thread id goes as uint64 and the priority as uint32. With kRealtimePriority 5 and a
    // maximum of 20 the request is for 5; with a maximum of 3 it is for 3.
    call << static_cast<qulonglong>(thread)
         << static_cast<uint>(std::min<qlonglong>(kRealtimePriority, *maxPriority));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    // Only a private connection is closed; the shared system bus stays open.
    if (!busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(bus.name());
    return reply.type() == QDBusMessage::ReplyMessage;
}

class SystemRealtime final : public RealtimeScheduling {
public:
    SystemRealtime(QString busAddress, bool tryDirect)
        : busAddress_(std::move(busAddress)), tryDirect_(tryDirect) {}

    // The direct way needs no bus round trip, so it goes first. Refused leaves the thread's
    // scheduling as it was.
    RealtimeGrant makeThreadRealtime(int64_t thread) override {
        if (tryDirect_ && setDirectly(thread))
            return RealtimeGrant::Direct;
        if (askRealtimeKit(busAddress_, thread))
            return RealtimeGrant::RealtimeKit;
        return RealtimeGrant::Refused;
    }

private:
    QString busAddress_;
    bool tryDirect_;
};

} // namespace

std::unique_ptr<RealtimeScheduling> makeRealtimeScheduling(QString systemBusAddress) {
    return std::make_unique<SystemRealtime>(std::move(systemBusAddress), true);
}

std::unique_ptr<RealtimeScheduling> makeRealtimeKitScheduling(QString busAddress) {
    return std::make_unique<SystemRealtime>(std::move(busAddress), false);
}

int64_t currentThreadId() {
    return ::gettid();
}

bool currentThreadIsRealtime() {
    const int policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

} // namespace vux
