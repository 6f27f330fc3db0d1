#pragma once
// Short helper commands of the end-to-end tests (xdotool and the like).

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vux::test {

// Runs a short command and gives its standard output, trimmed; empty when it
// does not finish within timeoutMs.
inline QString run(const QString& program, const QStringList& args, int timeoutMs = 30000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace vux::test
