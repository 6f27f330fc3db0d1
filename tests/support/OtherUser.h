#pragma once
// Runs a piece of a test as another, unprivileged user, for the checks that
// permission bits and owners only make for someone who is not root. As root
// the piece runs in a forked child that has dropped to "nobody"; as anyone
// else there is no second user to become, and the caller skips. A program can
// be started as nobody too.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>

#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vux::test {

inline constexpr uid_t kNobody = 65534;

inline bool canBecomeOtherUser() {
    return ::geteuid() == 0;
}

// Hands a folder and everything in it to nobody (lchown: links stay as they are).
inline void giveToNobody(const QString& folder) {
    ::lchown(QFile::encodeName(folder).constData(), kNobody, kNobody);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody);
}

// Drops the rights of this process to nobody's; false when it could not.
inline bool becomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Makes process start its program as nobody; a child that cannot drop its
// rights ends with 126 before the program runs.
inline void startAsNobody(QProcess& process) {
    process.setChildProcessModifier([] {
        if (!becomeNobody())
            ::_exit(126);
    });
}

// The result of body run as nobody in a child process; false when the child
// could not drop its rights or ended abnormally.
inline bool runAsNobody(const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (!becomeNobody())
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes a file and makes it read-only; false when it could not be written.
inline bool writeReadOnlyFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), 0444) == 0;
}

// The result of body run where permission bits hold: as nobody, owning
// folder, when this is root; as ourselves otherwise.
inline bool runWherePermissionsHold(const QString& folder, const std::function<bool()>& body) {
    if (!canBecomeOtherUser())
        return body();
    giveToNobody(folder);
    return runAsNobody(body);
}

} // namespace vux::test
