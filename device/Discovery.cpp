/*
 * Finds the mouse's read and write vendor channels among the enumerated HID interfaces, opens them
 * into state.link and follows hot-plug notices for its path. discoverDevice first forgets channels
 * whose device is gone, then opens each channel whose usage page and usage match; a failed open
 * still counts as found. A permission failure sets accessDenied, which takeAccessDeniedNotice
 * turns into one notice per run.
 */
#include "device/Discovery.h"

#include "state/AppState.h"

namespace vux {

namespace {

// A channel whose device has gone can never deliver again; forget it so that a
// search after a re-plug opens the new one instead of ending on the stale one.
template <class Channel> void dropIfGone(ChannelHandle<Channel>& handle) {
    if (handle.channel && handle.channel->gone())
        handle = {};
}

// Only a failed open whose reason is AccessDenied raises the flag; nothing here ever clears it.
void noteAccessDenied(DeviceLink& link, bool failed, const hid::HidBackend& backend) {
    if (failed && backend.lastOpenFailure() == hid::OpenFailure::AccessDenied)
        link.accessDenied = 1;
}

} // namespace

bool takeAccessDeniedNotice(AppState& state) {
    DeviceLink& link = state.link;
    if (link.accessDenied == 0 || link.accessDeniedTold != 0)
        return false;
    link.accessDeniedTold = 1;
    return true;
}

QString accessDeniedMessage() {
    return QStringLiteral(
               "The mouse was found, but its channels cannot be opened: permission denied.\n"
               "Settings do not reach it and the buttons handed to the computer do nothing.\n\n"
               "Install the udev rule that comes with the program (see its README), then "
               "replug the mouse:\n\n%1")
        .arg(QLatin1String(kUdevRuleCommand));
}

uint8_t discoverDevice(AppState& state) {
    DeviceLink& link = state.link;
    hid::HidBackend* backend = state.platform.hid;
    if (!backend)
        return link.connected;

    {
        std::lock_guard lock(link.channelMutex);
        dropIfGone(link.readHandle);
        dropIfGone(link.writeHandle);
    }

    const std::vector<hid::InterfaceInfo> interfaces = backend->enumerate();
    for (int index = 0; index < kMaxInterfaceIndex; ++index) {
        // An index with no interface is skipped; the search does not stop there.
        if (index >= static_cast<int>(interfaces.size()))
            continue;
        const hid::InterfaceInfo& info = interfaces[static_cast<std::size_t>(index)];
        // Reset for every existing interface, so the result tells only whether the last one
        // examined was the mouse; indices past the end of the list leave it alone.
        link.connected = 0;
        if (!info.attributesRead || info.vendorId != DeviceLink::vendorId ||
            info.productId != DeviceLink::productId)
            continue;

        link.connected = 1;
        link.devicePath = info.path;
        const hid::Caps& caps = info.caps;
        bool bothOpen = false;
        if (caps.usagePage == DeviceLink::readUsagePage && caps.usage == DeviceLink::channelUsage) {
            std::shared_ptr<hid::InputChannel> channel = backend->openInput(info.path);
            noteAccessDenied(link, channel == nullptr, *backend);
            std::lock_guard lock(link.channelMutex);
            link.readCaps = caps;
            // A null channel is stored with openFailed set, so present() is true and later
            // interfaces do not try that channel again.
            link.readHandle = {channel, channel == nullptr};
        }
        if (caps.usagePage == DeviceLink::writeUsagePage &&
            caps.usage == DeviceLink::channelUsage) {
            std::shared_ptr<hid::FeatureChannel> channel = backend->openFeature(info.path);
            noteAccessDenied(link, channel == nullptr, *backend);
            std::lock_guard lock(link.channelMutex);
            link.writeCaps = caps;
            link.writeHandle = {channel, channel == nullptr};
        }
        {
            std::lock_guard lock(link.channelMutex);
            bothOpen = link.readHandle.present() && link.writeHandle.present();
        }
        // Sent after every matching interface, so a reader waiting for a live read channel
        // rechecks its condition.
        link.channelChanged.notify_all();
        // Stops once both channels are present, opened or failed; breaking here keeps connected at
        // 1.
        if (bothOpen)
            break;
    }
    return link.connected;
}

bool matchesDevicePath(const AppState& state, const hid::DeviceChange& change) {
    const QString path = state.link.devicePath.get();
    // An empty notice path never matches, whatever devicePath holds.
    return !change.path.isEmpty() && change.path.compare(path, Qt::CaseInsensitive) == 0;
}

DeviceChangeOutcome handleDeviceChange(AppState& state, const hid::DeviceChange& change) {
    switch (change.kind) {
    case hid::DeviceChangeKind::Arrival:
        // Searches again only while disconnected; an arrival of the known path while connected
        // changes nothing.
        if (matchesDevicePath(state, change) && state.link.connected == 0)
            state.link.connected = discoverDevice(state);
        return DeviceChangeOutcome::None;
    case hid::DeviceChangeKind::Removal:
        if (!matchesDevicePath(state, change))
            return DeviceChangeOutcome::None;
        state.link.connected = 0;
        return DeviceChangeOutcome::MouseRemoved;
    }
    return DeviceChangeOutcome::None;
}

} // namespace vux
