#include "platform/RegularFile.h"

#include "platform/RegularFileAt.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vux {

namespace detail {

FileReadStatus readRegularFileAt(int dirFd, const char* path, std::string& out, struct stat& st,
                                 off_t maxBytes) {
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return FileReadStatus::Failed;
    if (st.st_size > maxBytes)
        return FileReadStatus::TooLarge;
    // Read straight into a buffer of the size fstat gives, growing only if
    // the file grows meanwhile.
    out.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == out.size()) {
            if (static_cast<off_t>(out.size()) >= maxBytes)
                return FileReadStatus::TooLarge;
            out.resize(out.size() + 65536);
        }
        const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileReadStatus::Failed;
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    out.resize(filled);
    return FileReadStatus::Ok;
}

} // namespace detail

FileReadStatus readRegularFile(const QString& path, QByteArray& bytes, int64_t maxBytes) {
    std::string data;
    struct stat st {};
    const FileReadStatus status = detail::readRegularFileAt(
        AT_FDCWD, QFile::encodeName(path).constData(), data, st, static_cast<off_t>(maxBytes));
    bytes = status == FileReadStatus::Ok
                ? QByteArray(data.data(), static_cast<qsizetype>(data.size()))
                : QByteArray();
    return status;
}

bool copyRegularFile(const QString& source, const QString& target, int64_t maxBytes) {
    QByteArray bytes;
    if (readRegularFile(source, bytes, maxBytes) != FileReadStatus::Ok)
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(bytes);
    const QFile::Permissions permissions = QFile::permissions(source);
    out.setPermissions(permissions);
    return out.commit() && QFile::setPermissions(target, permissions);
}

} // namespace vux
