#include "platform/process/InstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vux {

bool isPrivateFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder);
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

namespace {

// A folder of our own, made 0700 when it is new; trusted only when private.
QString ownFolder(const QString& folder) {
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
}

// Qt gives an empty temporary folder when $TMPDIR names none; never fall back
// to the root folder then.
QString ownFolderUnder(const QString& parent, const QString& name) {
    return parent.isEmpty() || parent == QDir::rootPath()
               ? QString()
               : ownFolder(parent + name.arg(::geteuid()));
}

QString tempOwnFolder() {
    return ownFolderUnder(QDir::tempPath(), QStringLiteral("/vux-gmouse-%1"));
}

QString homeOwnFolder() {
    return ownFolderUnder(QDir::homePath(), QStringLiteral("/.vux-gmouse-%1"));
}

} // namespace

QString userRuntimeFolder() {
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (isPrivateFolder(xdg))
        return xdg;
    const QString temp = tempOwnFolder();
    return temp.isEmpty() ? homeOwnFolder() : temp;
}

QStringList fallbackRuntimeFolders() {
    QStringList folders;
    for (const QString& folder : {tempOwnFolder(), homeOwnFolder()})
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    return folders;
}

InstanceLock::InstanceLock(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name + ".lock");
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0)
        return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        // Not a lock of ours: it says nothing about another instance.
        ::close(fd_);
        fd_ = -1;
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        if (heldElsewhere_) {
            char text[24] = {};
            const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
            holderPid_ = n > 0 ? QByteArray(text, int(n)).trimmed().toLongLong() : 0;
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Who holds it, for the message of a later start when this copy stops answering.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd_, 0) == 0)
        (void)::pwrite(fd_, pid.constData(), std::size_t(pid.size()), 0);
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace vux
