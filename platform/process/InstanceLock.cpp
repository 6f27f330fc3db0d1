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

} // namespace

QString userRuntimeFolder() {
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (isPrivateFolder(xdg))
        return xdg;
    // Qt gives an empty temporary folder when $TMPDIR names none; never fall
    // back to the root folder then.
    const uid_t uid = ::geteuid();
    const auto under = [](const QString& parent, const QString& name) {
        return parent.isEmpty() || parent == QDir::rootPath() ? QString()
                                                              : ownFolder(parent + name);
    };
    QString folder = under(QDir::tempPath(), QStringLiteral("/vux-gmouse-%1").arg(uid));
    if (folder.isEmpty())
        folder = under(QDir::homePath(), QStringLiteral("/.vux-gmouse-%1").arg(uid));
    return folder;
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
        ::close(fd_);
        fd_ = -1;
    }
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace vux
