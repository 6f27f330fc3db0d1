/*
 * Lists the kernel's hidraw nodes through libudev and splits each node into one interface per
 * top-level collection of its report descriptor. It opens those interfaces either to read input or
 * to send feature reports. enumerate() sorts the nodes by number and passes each to describe(),
 * which reads vendor and product from the parent HID device and the descriptor from sysfs, and
 * records the node's collection count in collections_. watch() feeds udev events through a socket
 * notifier on the Qt event loop into monitorReadable(), which turns them into arrivals and
 * removals; removals rely on the counts describe() stored. Opened channels own their file
 * descriptor and close it when destroyed.
 */
#include "platform/hid/HidrawBackend.h"

#include "platform/hid/FdWait.h"
#include "platform/hid/ReportDescriptor.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vux::hid {

namespace {

// Paths this backend owns begin with this prefix; nodeNumber() strips exactly its length to read
// the node's number.
constexpr const char* kDevPrefix = "/dev/hidraw";
// The largest report hidraw hands out (HID_MAX_BUFFER_SIZE of the kernel).
constexpr std::size_t kMaxReportSize = 16384;

// "0003:000018F8:00000F99" → vendor and product.
bool parseHidId(const char* text, uint16_t* vendor, uint16_t* product) {
    if (!text)
        return false;
    unsigned bus = 0, v = 0, p = 0;
    // All three hex fields must parse; the bus is read only to reach the second and third fields,
    // which are narrowed to 16 bits.
    if (std::sscanf(text, "%x:%x:%x", &bus, &v, &p) != 3)
        return false;
    *vendor = static_cast<uint16_t>(v);
    *product = static_cast<uint16_t>(p);
    return true;
}

std::optional<std::pair<QString, int>> splitPath(const QString& path) {
    // The last '#' separates the node from the collection index, e.g. "/dev/hidraw3#1" gives
    // ("/dev/hidraw3", 1). A path without '#', outside /dev/hidraw, or with a non-numeric or
    // negative index is refused.
    const qsizetype hash = path.lastIndexOf(QLatin1Char('#'));
    if (hash < 0 || !path.startsWith(QLatin1String(kDevPrefix)))
        return std::nullopt;
    bool ok = false;
    const int index = path.mid(hash + 1).toInt(&ok);
    if (!ok || index < 0)
        return std::nullopt;
    return std::make_pair(path.left(hash), index);
}

QString interfacePathOf(const QString& node, int collection) {
    return node + QLatin1Char('#') + QString::number(collection);
}

// Natural order of the nodes: hidraw2 before hidraw10.
int nodeNumber(const QString& node) {
    // A suffix that is not a number yields 0 from toInt(), so such a node sorts first.
    return node.mid(static_cast<qsizetype>(std::strlen(kDevPrefix))).toInt();
}

// Reads the parent HID device's report_descriptor file in sysfs, at most HID_MAX_DESCRIPTOR_SIZE
// bytes. The result is empty when there is no parent or the file cannot be opened, as after the
// device has gone.
std::vector<uint8_t> readDescriptor(udev_device* hidraw) {
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (!hid)
        return {};
    QFile file(QString::fromLocal8Bit(udev_device_get_syspath(hid)) +
               QStringLiteral("/report_descriptor"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(HID_MAX_DESCRIPTOR_SIZE);
    return {bytes.begin(), bytes.end()};
}

// The collection's own input reports; on a node shared with other
// collections the others' reports are not for this channel.
class HidrawInputChannel : public InputChannel {
public:
    // Takes ownership of fd, which the destructor closes. reportIds must be sorted for the binary
    // search in readReport(); an empty list lets every report pass.
    HidrawInputChannel(int fd, std::vector<uint8_t> reportIds)
        : fd_(fd), reportIds_(std::move(reportIds)) {}
    ~HidrawInputChannel() override { ::close(fd_); }

    int readReport(std::span<uint8_t> buffer, std::stop_token stop) override {
        // The whole report is read into a buffer of hidraw's largest size, so one read takes one
        // complete report even when the caller's buffer is smaller; only the copy is cut to fit.
        std::array<uint8_t, kMaxReportSize> report;
        for (;;) {
            const StopWaker::Wait wait = waker_.waitReadable(fd_, stop);
            if (wait == StopWaker::Wait::Stopped)
                return -1;
            // Any wait result other than Stopped or Readable counts as the node having gone, as
            // does a read of zero or an error other than EAGAIN and EINTR.
            if (wait != StopWaker::Wait::Readable) {
                gone_ = true;
                return -1;
            }
            const ssize_t n = ::read(fd_, report.data(), report.size());
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                gone_ = true;
                return -1;
            }
            // With report IDs in use, the first byte is the ID. E.g. with ids {1, 2}, a report
            // starting with 3 belongs to another collection on the same node and is skipped
            // without returning.
            if (!reportIds_.empty() &&
                !std::binary_search(reportIds_.begin(), reportIds_.end(), report[0]))
                continue;
            // Returns the number of bytes copied, report ID included; this is less than the
            // report's length when buffer is shorter.
            const std::size_t length = std::min(static_cast<std::size_t>(n), buffer.size());
            std::copy_n(report.begin(), length, buffer.begin());
            return static_cast<int>(length);
        }
    }

    bool gone() const override { return gone_; }

private:
    int fd_;
    std::vector<uint8_t> reportIds_;
    StopWaker waker_;
    // Set by readReport(); atomic so that reading it through gone() from another thread is well
    // defined.
    std::atomic<bool> gone_{false};
};

class HidrawFeatureChannel : public FeatureChannel {
public:
    explicit HidrawFeatureChannel(int fd) : fd_(fd) {}
    ~HidrawFeatureChannel() override { ::close(fd_); }

    // The first byte of report is the report ID, as hidraw expects; an empty report is refused
    // before any ioctl.
    bool sendFeatureReport(std::span<const uint8_t> report) override {
        if (report.empty())
            return false;
        // report is read-only, so the ioctl gets a mutable copy; HIDIOCSFEATURE takes its length
        // from copy.size().
        std::vector<uint8_t> copy(report.begin(), report.end());
        const int r = ::ioctl(fd_, HIDIOCSFEATURE(copy.size()), copy.data());
        // Only these errors mark the node as gone; other failures return false but leave the
        // channel open for another try.
        if (r < 0 && (errno == ENODEV || errno == EIO || errno == ESHUTDOWN))
            gone_ = true;
        return r >= 0;
    }

    bool gone() const override { return gone_; }

private:
    int fd_;
    std::atomic<bool> gone_{false};
};

// Owns one udev_device reference and drops it on leaving scope, so every early continue or return
// below still releases it.
struct UdevDevice {
    udev_device* d;
    ~UdevDevice() {
        if (d)
            udev_device_unref(d);
    }
};

} // namespace

HidrawBackend::HidrawBackend() : udev_(udev_new()) {}

HidrawBackend::~HidrawBackend() {
    // The notifier is destroyed first so that no activation can reach monitorReadable() once the
    // monitor is released.
    notifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

bool HidrawBackend::owns(const QString& path) const {
    // Only the path's form is checked, not whether the node exists.
    return splitPath(path).has_value();
}

std::vector<InterfaceInfo> HidrawBackend::describe(udev_device* device) {
    std::vector<InterfaceInfo> result;
    const char* devnode = udev_device_get_devnode(device);
    if (!devnode)
        return result;
    const QString node = QString::fromLocal8Bit(devnode);
    // Vendor and product come from the HID_ID property of the parent HID device. known stays
    // false, with both left at 0, when there is no parent or the property does not parse.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
    uint16_t vendor = 0, product = 0;
    const bool known =
        hid && parseHidId(udev_device_get_property_value(hid, "HID_ID"), &vendor, &product);
    const std::vector<uint8_t> descriptor = readDescriptor(device);
    const std::vector<CollectionCaps> collections = parseReportDescriptor(descriptor);
    if (collections.empty()) {
        // Still an interface the search counts, with nothing it could match.
        result.push_back({interfacePathOf(node, 0), known, vendor, product, {}});
    }
    // Collection i becomes interface node#i; all of them share the node's vendor and product.
    for (std::size_t i = 0; i < collections.size(); ++i)
        result.push_back({interfacePathOf(node, static_cast<int>(i)), known, vendor, product,
                          collections[i].caps});
    // A node whose descriptor is no longer there (an arrival notice that comes
    // after the device has gone again) keeps what an earlier look found, so
    // that its removal still names every collection.
    const int count = static_cast<int>(std::max<std::size_t>(collections.size(), 1));
    // E.g. a node first described with 3 collections keeps 3 when a later look finds no
    // descriptor, so its removal still reports #0 to #2.
    const auto entry = collections_.try_emplace(node, count).first;
    if (!descriptor.empty())
        entry->second = count;
    return result;
}

std::vector<InterfaceInfo> HidrawBackend::enumerate() {
    std::vector<InterfaceInfo> result;
    // Returns nothing when udev_new() failed in the constructor.
    if (!udev_)
        return result;
    udev_enumerate* e = udev_enumerate_new(udev_);
    if (!e)
        return result;
    udev_enumerate_add_match_subsystem(e, "hidraw");
    udev_enumerate_scan_devices(e);
    // Devnode and syspath are gathered first so the nodes can be sorted before any descriptor is
    // read; each device is looked up again by syspath when described.
    std::vector<std::pair<QString, QByteArray>> nodes; // devnode, syspath
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        const char* syspath = udev_list_entry_get_name(entry);
        UdevDevice dev{udev_device_new_from_syspath(udev_, syspath)};
        if (!dev.d || !udev_device_get_devnode(dev.d))
            continue;
        nodes.emplace_back(QString::fromLocal8Bit(udev_device_get_devnode(dev.d)),
                           QByteArray(syspath));
    }
    udev_enumerate_unref(e);
    // Sorts by the number after the prefix, so hidraw2 comes before hidraw10, which a plain string
    // order would reverse.
    std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
        return nodeNumber(a.first) < nodeNumber(b.first);
    });
    for (const auto& [node, syspath] : nodes) {
        UdevDevice dev{udev_device_new_from_syspath(udev_, syspath.constData())};
        if (!dev.d)
            continue;
        const std::vector<InterfaceInfo> interfaces = describe(dev.d);
        result.insert(result.end(), interfaces.begin(), interfaces.end());
    }
    return result;
}

namespace {

// Reads errno, so it must be called right after open() and before anything else can change errno.
OpenFailure failureOf(int fd) {
    if (fd >= 0)
        return OpenFailure::None;
    return errno == EACCES || errno == EPERM ? OpenFailure::AccessDenied : OpenFailure::Other;
}

} // namespace

std::unique_ptr<InputChannel> HidrawBackend::openInput(const QString& path) {
    // Set before the path check, so a path this backend cannot parse reports Other rather than the
    // previous open's result.
    lastOpenFailure_ = OpenFailure::Other;
    const auto split = splitPath(path);
    if (!split)
        return nullptr;
    const QByteArray node = QFile::encodeName(split->first);
    // Non-blocking because readReport() waits for readability itself and retries on EAGAIN.
    const int fd = ::open(node.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    lastOpenFailure_ = failureOf(fd);
    if (fd < 0)
        return nullptr;
    // The collection's report IDs, from the node's own descriptor.
    std::vector<uint8_t> ids;
    // The descriptor is read from the open fd through hidraw's ioctls. A failing or out-of-range
    // size leaves ids empty, and the channel then passes every report of the node.
    hidraw_report_descriptor rd{};
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        rd.size = static_cast<__u32>(size);
        if (::ioctl(fd, HIDIOCGRDESC, &rd) == 0) {
            const auto collections =
                parseReportDescriptor(std::span<const uint8_t>(rd.value, rd.size));
            // Report IDs are kept only when the index falls inside the parsed collections and that
            // collection uses IDs.
            if (split->second < static_cast<int>(collections.size()) &&
                collections[static_cast<std::size_t>(split->second)].usesReportIds)
                ids = collections[static_cast<std::size_t>(split->second)].inputReportIds;
        }
    }
    return std::make_unique<HidrawInputChannel>(fd, std::move(ids));
}

std::unique_ptr<FeatureChannel> HidrawBackend::openFeature(const QString& path) {
    lastOpenFailure_ = OpenFailure::Other;
    const auto split = splitPath(path);
    if (!split)
        return nullptr;
    const QByteArray node = QFile::encodeName(split->first);
    // Read-write is tried first, then write-only, so a node the user may only write to still
    // opens; lastOpenFailure_ reflects the errno of the last attempt.
    int fd = ::open(node.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(node.constData(), O_WRONLY | O_CLOEXEC);
    lastOpenFailure_ = failureOf(fd);
    if (fd < 0)
        return nullptr;
    return std::make_unique<HidrawFeatureChannel>(fd);
}

void HidrawBackend::watch(std::function<void(const DeviceChange&)> onChange) {
    onChange_ = std::move(onChange);
    // Each call replaces the callback, but the monitor and notifier are made only once. If setting
    // them up fails, monitor_ stays null and a later call tries again.
    if (!udev_ || monitor_)
        return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
        return;
    }
    notifier_ =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    // The notifier is the connection's context object, so the connection ends when the notifier is
    // destroyed.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { monitorReadable(); });
}

void HidrawBackend::monitorReadable() {
    // Receives one event per activation of the notifier.
    UdevDevice dev{udev_monitor_receive_device(monitor_)};
    if (!dev.d)
        return;
    const char* action = udev_device_get_action(dev.d);
    const char* devnode = udev_device_get_devnode(dev.d);
    if (!action || !devnode)
        return;
    const QString node = QString::fromLocal8Bit(devnode);
    std::vector<DeviceChange> changes;
    // An add is described at once, which also records its collection count. A remove names each
    // collection from the stored count, or only #0 for a node never described, and then forgets
    // the node. Other actions produce no changes.
    if (std::strcmp(action, "add") == 0) {
        for (const InterfaceInfo& info : describe(dev.d))
            changes.push_back({DeviceChangeKind::Arrival, info.path});
    } else if (std::strcmp(action, "remove") == 0) {
        const auto it = collections_.find(node);
        const int count = it == collections_.end() ? 1 : it->second;
        for (int i = 0; i < count; ++i)
            changes.push_back({DeviceChangeKind::Removal, interfacePathOf(node, i)});
        if (it != collections_.end())
            collections_.erase(it);
    }
    // All changes are gathered before any callback runs; none is reported when watch() set an
    // empty callback.
    for (const DeviceChange& change : changes)
        if (onChange_)
            onChange_(change);
}

} // namespace vux::hid
