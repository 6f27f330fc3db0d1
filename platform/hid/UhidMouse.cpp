/*
 * Creates virtual HID devices through /dev/uhid, one per report descriptor, and serves them from a
 * single thread. plug() sends a create event on each device's own uhid descriptor. waitForNodes()
 * then scans sysfs until each device's unique phys string shows up under a hidraw node, answering
 * kernel requests while it waits. handleEvent() replies to every set-report and get-report request
 * and hands feature reports to the handler. serve() multiplexes those events with command lines
 * read from another descriptor, and unplug(), also run by the destructor, destroys the devices.
 */
#include "platform/hid/UhidMouse.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

namespace vux::hid {

namespace {

constexpr const char* kUhidPath = "/dev/uhid";
constexpr const char* kDeviceName = "TESK virtual mouse";
constexpr uint16_t kBusUsb = 0x03;
constexpr int kNodeDeadlineMs = 10000;

// Zero-fills field and copies at most N - 1 bytes, so the text always ends in NUL and longer text
// is cut.
template <std::size_t N> void copyText(uint8_t (&field)[N], const QByteArray& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min<std::size_t>(N - 1, text.size()));
}

// Retries when interrupted; returns true only when the whole event went out in one write.
bool writeEvent(int fd, const uhid_event& event) {
    for (;;) {
        const ssize_t n = ::write(fd, &event, sizeof event);
        if (n < 0 && errno == EINTR)
            continue;
        return n == static_cast<ssize_t>(sizeof event);
    }
}

// The hidraw node of the HID device whose physical path is phys, or empty.
QString hidrawNodeOf(const QString& phys) {
    const QString wanted = QStringLiteral("HID_PHYS=") + phys;
    const QDir classDir(QStringLiteral("/sys/class/hidraw"));
    // Searches each hidraw entry's device/uevent for a line equal to HID_PHYS=<phys>, and returns
    // the node only once /dev/<name> exists as well.
    for (const QString& name : classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile uevent(classDir.filePath(name) + QStringLiteral("/device/uevent"));
        if (!uevent.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = uevent.readAll().split('\n');
        const bool ours = std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
            return QString::fromUtf8(line) == wanted;
        });
        const QString node = QStringLiteral("/dev/") + name;
        if (ours && QFile::exists(node))
            return node;
    }
    return {};
}

} // namespace

UhidMouse::UhidMouse(uint16_t vendorId, uint16_t productId,
                     std::vector<std::vector<uint8_t>> descriptors, std::size_t inputDevice)
    : vendorId_(vendorId), productId_(productId), descriptors_(std::move(descriptors)),
      inputDevice_(inputDevice) {}

UhidMouse::~UhidMouse() {
    unplug();
}

bool UhidMouse::plug(QString* error) {
    if (plugged())
        return true;
    // Counting plugs keeps phys unique across unplug and plug within one process. E.g. process
    // 4242 on its second plug gives descriptor 1 the phys vux-virtual-mouse/4242/2/1.
    ++plugCount_;
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
        Device d;
        d.fd = ::open(kUhidPath, O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (d.fd < 0) {
            *error = QStringLiteral("cannot open %1: %2")
                         .arg(QLatin1String(kUhidPath), QString::fromLocal8Bit(strerror(errno)));
            // unplug() destroys every device created so far before the failure is reported.
            unplug();
            return false;
        }
        d.phys =
            QStringLiteral("vux-virtual-mouse/%1/%2/%3").arg(::getpid()).arg(plugCount_).arg(i);
        // Stored before the create event so that unplug() also closes this fd if the kernel
        // refuses the device.
        devices_.push_back(d);
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        auto& create = ev.u.create2;
        copyText(create.name, kDeviceName);
        copyText(create.phys, d.phys.toUtf8());
        const std::vector<uint8_t>& descriptor = descriptors_[i];
        // A descriptor longer than the event's rd_data field is cut to fit.
        const std::size_t size = std::min(descriptor.size(), sizeof create.rd_data);
        create.rd_size = static_cast<uint16_t>(size);
        create.bus = kBusUsb;
        create.vendor = vendorId_;
        create.product = productId_;
        create.version = 0x0100;
        std::copy_n(descriptor.begin(), size, create.rd_data);
        if (!writeEvent(d.fd, ev)) {
            *error = QStringLiteral("the kernel refused the device: %1")
                         .arg(QString::fromLocal8Bit(strerror(errno)));
            unplug();
            return false;
        }
    }
    return waitForNodes(error);
}

bool UhidMouse::waitForNodes(QString* error) {
    // Gives the kernel up to 10 seconds in all for every node; nodes already found are not looked
    // up again.
    const QDeadlineTimer deadline(kNodeDeadlineMs);
    for (;;) {
        bool all = true;
        for (Device& d : devices_) {
            if (d.hidrawNode.isEmpty())
                d.hidrawNode = hidrawNodeOf(d.phys);
            all = all && !d.hidrawNode.isEmpty();
        }
        if (all)
            return true;
        if (deadline.hasExpired()) {
            *error = QStringLiteral("the kernel made no hidraw node (is the hidraw driver there?)");
            unplug();
            return false;
        }
        // Meanwhile the kernel's requests are answered; sysfs has no change
        // notice to wait on, so it is looked at again after a short while.
        std::vector<pollfd> fds;
        for (const Device& d : devices_)
            fds.push_back({d.fd, POLLIN, 0});
        // Waits at most 10 ms between sysfs scans. Requests answered here get no feature handler,
        // so their reports are acknowledged but not passed on.
        if (::poll(fds.data(), fds.size(), 10) > 0)
            for (std::size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents & POLLIN)
                    handleEvent(devices_[i], nullptr);
    }
}

void UhidMouse::unplug() {
    // Write and close errors are ignored; clearing devices_ makes plugged() false and lets plug()
    // run again.
    for (Device& d : devices_) {
        uhid_event ev{};
        ev.type = UHID_DESTROY;
        writeEvent(d.fd, ev);
        ::close(d.fd);
    }
    devices_.clear();
}

std::vector<QString> UhidMouse::hidrawNodes() const {
    std::vector<QString> nodes;
    for (const Device& d : devices_)
        nodes.push_back(d.hidrawNode);
    return nodes;
}

void UhidMouse::sendInput(std::span<const uint8_t> report) {
    // Does nothing when unplugged or when inputDevice is not a valid index; a report longer than
    // the event's data field is cut.
    if (inputDevice_ >= devices_.size())
        return;
    uhid_event ev{};
    ev.type = UHID_INPUT2;
    const std::size_t size = std::min(report.size(), sizeof ev.u.input2.data);
    ev.u.input2.size = static_cast<uint16_t>(size);
    std::copy_n(report.begin(), size, ev.u.input2.data);
    writeEvent(devices_[inputDevice_].fd, ev);
}

bool UhidMouse::handleEvent(Device& d, const FeatureHandler* onFeature) {
    uhid_event ev{};
    const ssize_t n = ::read(d.fd, &ev, sizeof ev);
    // The fd is non-blocking, so EAGAIN or EINTR means no event rather than a failure.
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    if (n == 0)
        return false;
    if (ev.type == UHID_SET_REPORT) {
        const auto& request = ev.u.set_report;
        const std::size_t size = std::min<std::size_t>(request.size, sizeof request.data);
        // Every set-report is acknowledged with success, whether or not it was a feature report
        // and whether or not a handler was given.
        if (request.rtype == UHID_FEATURE_REPORT && onFeature && *onFeature)
            (*onFeature)(std::span<const uint8_t>(request.data, size));
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = request.id;
        reply.u.set_report_reply.err = 0;
        writeEvent(d.fd, reply);
    } else if (ev.type == UHID_GET_REPORT) {
        // The mouse reports nothing back: its settings are never read.
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = ev.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        writeEvent(d.fd, reply);
    }
    // START, STOP, OPEN, CLOSE and OUTPUT need no answer.
    return true;
}

void UhidMouse::serve(int lineFd, const LineHandler& onLine, const FeatureHandler& onFeature) {
    std::string pending;
    for (;;) {
        // Rebuilt each round because the line handler may plug or unplug, changing devices_; the
        // line fd, when given, is always last.
        std::vector<pollfd> fds;
        for (const Device& d : devices_)
            fds.push_back({d.fd, POLLIN, 0});
        if (lineFd >= 0)
            fds.push_back({lineFd, POLLIN, 0});
        if (fds.empty())
            return;
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (std::size_t i = 0; i < devices_.size(); ++i)
            if (fds[i].revents & POLLIN)
                handleEvent(devices_[i], &onFeature);
        // POLLHUP also leads to a read, and its zero result ends serve().
        if (lineFd < 0 || !(fds.back().revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(lineFd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        // Only complete lines are handed on. E.g. reading "a\nb" calls onLine("a") and keeps "b"
        // until its newline arrives; text with no newline when lineFd ends is dropped.
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!onLine(line))
                return;
        }
    }
}

} // namespace vux::hid
