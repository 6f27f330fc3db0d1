/*
 * Builds and parses the description packet that a virtual mouse sends first: a type byte, the
 * vendor and product ids, then the report descriptor. Decoding takes every byte after the 5-byte
 * header as the descriptor, which may be none. Also makes the runtime folder that holds the mice's
 * sockets, and joins or splits an interface path written as socket path, '#', collection number.
 */
#include "platform/hid/VirtualMouseProtocol.h"

#include "platform/process/InstanceLock.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace vux::hid::virt {

namespace {

// Little-endian: 0x1234 goes out as 0x34 then 0x12, and get16 reads the bytes back in the same
// order.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

uint16_t get16(std::span<const uint8_t> p, std::size_t at) {
    return static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
}

constexpr std::size_t kHeader = 5;

} // namespace

std::vector<uint8_t> encodeDescription(const Description& d) {
    std::vector<uint8_t> out{static_cast<uint8_t>(kDescription)};
    put16(out, d.vendorId);
    put16(out, d.productId);
    // The header is the type byte plus two 16-bit ids, 5 bytes in all, so a longer report
    // descriptor is cut to keep the whole packet within kMaxPacket.
    const std::size_t room = kMaxPacket - kHeader;
    out.insert(out.end(), d.reportDescriptor.begin(),
               d.reportDescriptor.begin() +
                   static_cast<std::ptrdiff_t>(std::min(room, d.reportDescriptor.size())));
    return out;
}

std::optional<Description> decodeDescription(std::span<const uint8_t> p) {
    if (p.size() < kHeader || p[0] != static_cast<uint8_t>(kDescription))
        return std::nullopt;
    Description d;
    d.vendorId = get16(p, 1);
    d.productId = get16(p, 3);
    d.reportDescriptor.assign(p.begin() + kHeader, p.end());
    return d;
}

QString virtualMouseFolder() {
    const QString runtime = userRuntimeFolder();
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/vux-virtual-mice");
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // Another user's folder, or one open to others, could plant a fake mouse.
    return isPrivateFolder(folder) ? folder : QString();
}

QString interfacePath(const QString& socketPath, int collection) {
    return socketPath + QLatin1Char('#') + QString::number(collection);
}

// Splits at the last '#', so "/a#b.sock#3" gives ("/a#b.sock", 3); a suffix that is not a number
// from 0 to 255 gives nothing.
std::optional<std::pair<QString, int>> splitInterfacePath(const QString& path) {
    const qsizetype hash = path.lastIndexOf(QLatin1Char('#'));
    if (hash < 0)
        return std::nullopt;
    bool ok = false;
    const int index = path.mid(hash + 1).toInt(&ok);
    if (!ok || index < 0 || index > 255)
        return std::nullopt;
    return std::make_pair(path.left(hash), index);
}

} // namespace vux::hid::virt
