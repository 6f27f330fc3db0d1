/*
 * Reads a file through a descriptor opened without blocking, and accepts it only when fstat on
 * that descriptor shows a regular file within the caller's byte limit. openRegularFileAt does the
 * open and the checks for the full read, for the status-only probe and, through readRegularFile,
 * for the copy. A Closer on the stack closes the descriptor on every return. The copy writes
 * through QSaveFile, so the target changes only on a successful commit.
 */
#include "platform/RegularFile.h"

#include "platform/RegularFileAt.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vux {

namespace detail {

namespace {

// Closes fd when it leaves scope; -1 means nothing was opened, so nothing is closed.
struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens path for reading without blocking and checks that it is a regular file
// within maxBytes; fd is -1 unless it could be opened.
FileReadStatus openRegularFileAt(int dirFd, const char* path, int& fd, struct stat& st,
                                 off_t maxBytes) {
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, O_NOCTTY keeps a terminal
    // from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of programs
    // this process starts.
    fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing
                                                   : FileReadStatus::Failed;
    // Checking the opened descriptor rather than the name judges the very file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return FileReadStatus::Failed;
    // The descriptor stays open whatever the result; the caller's Closer owns it.
    return st.st_size > maxBytes ? FileReadStatus::TooLarge : FileReadStatus::Ok;
}

} // namespace

FileReadStatus readRegularFileAt(int dirFd, const char* path, std::string& out, struct stat& st,
                                 off_t maxBytes) {
    int fd = -1;
    const FileReadStatus opened = openRegularFileAt(dirFd, path, fd, st, maxBytes);
    // Made before the status check, so a descriptor that was opened but then refused is closed
    // too.
    const Closer closer{fd};
    if (opened != FileReadStatus::Ok)
        return opened;
    // Read straight into a buffer of the size fstat gives, growing only if
    // the file grows meanwhile.
    out.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t filled = 0;
    for (;;) {
        // A full buffer does not prove end of file, since only read returning 0 does, so the
        // buffer grows by 64 KiB to look for more.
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
    // Trims to what was actually read, so a file that shrank after fstat comes back shorter.
    out.resize(filled);
    return FileReadStatus::Ok;
}

} // namespace detail

FileReadStatus readRegularFile(const QString& path, QByteArray& bytes, int64_t maxBytes) {
    std::string data;
    struct stat st {};
    const FileReadStatus status = detail::readRegularFileAt(
        AT_FDCWD, QFile::encodeName(path).constData(), data, st, static_cast<off_t>(maxBytes));
    // Any status but Ok leaves bytes empty, so a caller never sees a partly read file.
    bytes = status == FileReadStatus::Ok
                ? QByteArray(data.data(), static_cast<qsizetype>(data.size()))
                : QByteArray();
    return status;
}

FileReadStatus regularFileStatus(const QString& path, int64_t maxBytes) {
    int fd = -1;
    struct stat st {};
    const FileReadStatus status = detail::openRegularFileAt(
        AT_FDCWD, QFile::encodeName(path).constData(), fd, st, static_cast<off_t>(maxBytes));
    const detail::Closer closer{fd};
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
