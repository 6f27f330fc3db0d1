#pragma once
// The single-instance rule: the first start holds the per-user lock and listens
// on a local socket beside it; a later start asks it to restore its window, or
// hands it a command of the command line, and ends.

#include "platform/process/InstanceLock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vux {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // How long a later start waits for the running copy to listen and answer.
    static constexpr int kAnswerMs = 10000;

    // name identifies the program ("CVUX_GMouseApp"); folder is where the lock
    // and the socket live (the user's runtime folder). When the lock there
    // cannot be taken for any reason but another running copy (its path is a
    // folder, a FIFO, a link, or the socket's path is a folder), the folders of
    // fallbacks are tried in turn: a copy never runs without a lock while one
    // of them can hold it.
    SingleInstance(const QString& folder, const QString& name,
                   const std::function<QStringList()>& fallbacks = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True unless another running copy holds the lock. When no lock can be
    // taken at all (no private folder anywhere) this process runs on its own,
    // without the single-instance rule; the constructor says so on stderr.
    bool isPrimary() const { return !heldElsewhere_; }
    // The process id of the running copy that holds the lock (0 when unknown).
    qint64 holderPid() const { return holderPid_; }
    // The folder of the lock held or found held (empty when none).
    QString folder() const { return folder_; }

    // Holder of the lock: starts listening. For each request of a process of
    // the same user, on the UI thread: onRestore gets the activation token the
    // later start was given (empty when none); onCommand gets a command and
    // gives the answer sent back.
    bool listen(std::function<void(const QByteArray& token)> onRestore,
                std::function<QByteArray(const QByteArray& command)> onCommand = {});

    // Secondary: asks the primary to restore its window, handing it token (an
    // XDG activation token, may be empty). Waits at most timeoutMs for the
    // primary to listen and answer; returns whether it acknowledged.
    bool requestRestore(int timeoutMs = kAnswerMs, const QByteArray& token = {}) const;

    // Secondary, after a request without answer: the holder ended (or was a
    // command, which holds the lock without listening) before it listened.
    // A new SingleInstance then takes the lock.
    bool holderGone() const { return holderGone_; }

    // Secondary: hands the primary a command (one line, no line break) and gives
    // its answer; nothing when it does not answer within timeoutMs.
    std::optional<QByteArray> sendCommand(const QByteArray& command,
                                          int timeoutMs = kAnswerMs) const;

private:
    std::optional<QByteArray> ask(const QByteArray& line, int timeoutMs) const;
    void serve(QLocalSocket* client);

    QString folder_;
    QString name_;
    QString socketPath_;
    std::unique_ptr<InstanceLock> lock_;
    bool heldElsewhere_ = false;
    qint64 holderPid_ = 0;
    mutable bool holderGone_ = false;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const QByteArray&)> onRestore_;
    std::function<QByteArray(const QByteArray&)> onCommand_;
};

} // namespace vux
