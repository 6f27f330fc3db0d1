/*
 * Sets up a throwaway copy of the built program in a temporary folder with a private runtime
 * folder, then starts and tracks its processes until the sandbox is destroyed. The constructor
 * copies the executable in; copyIn and copyDeliveredData add the skins and macro files beside it.
 * writeFile and readFile work on paths relative to that folder. start launches the copy with
 * environment() unless another is given, and keeps each QProcess so the destructor can kill any
 * that still run. The free functions build config.ini text in CRLF lines, run short commands and
 * wait while processing Qt events.
 */
#include "tests/support/ProgramSandbox.h"

#include "tests/support/Files.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>

namespace vux::test {

// The built program's folder is kept so copyDeliveredData can later fetch the data that lies
// beside it.
ProgramSandbox::ProgramSandbox(const QString& programPath)
    : builtFolder_(QFileInfo(programPath).absolutePath()) {
    if (!dir_.isValid() || !runtime_.isValid())
        throw std::runtime_error("cannot create sandbox folders");
    // XDG runtime folders are expected to be owner-only (0700), and Qt complains about one with
    // other bits.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFile::copy(programPath, this->programPath()))
        throw std::runtime_error("cannot copy the program into the sandbox");
}

// Waits up to 5 s for each kill, so no child is still using the temporary folders when the
// members' destructors remove them.
ProgramSandbox::~ProgramSandbox() {
    for (auto& p : processes_) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

void ProgramSandbox::writeFile(const QString& relativePath, const QByteArray& bytes) const {
    const QString path = folder() + "/" + relativePath;
    // mkpath creates any missing parent folders of a nested relative path.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write sandbox file");
}

QByteArray ProgramSandbox::readFile(const QString& relativePath) const {
    return fileBytes(folder() + "/" + relativePath);
}

void ProgramSandbox::copyIn(const QString& source, const QString& relativePath) const {
    const QString target = folder() + "/" + relativePath;
    if (QFileInfo(source).isDir()) {
        QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Keeps each file's subfolder layout relative to source.
            const QString dest = target + "/" + QDir(source).relativeFilePath(file);
            QDir().mkpath(QFileInfo(dest).path());
            // QFile::copy refuses to overwrite, so any old copy is removed first.
            QFile::remove(dest);
            QFile::copy(file, dest);
        }
    } else {
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(source, target);
    }
}

void ProgramSandbox::copyDeliveredData() const {
    copyIn(builtFolder_ + "/skins", "skins");
    for (const char* name : {"Macro_EN.dat", "Macro_CN.dat"})
        copyIn(builtFolder_ + "/" + name, name);
}

QProcessEnvironment ProgramSandbox::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtimeFolder());
    // Without DISPLAY the platform becomes offscreen even when another was set; with a display,
    // xcb is used only when no platform was chosen.
    if (!env.contains("QT_QPA_PLATFORM") || env.value("DISPLAY").isEmpty())
        env.insert("QT_QPA_PLATFORM", env.value("DISPLAY").isEmpty() ? "offscreen" : "xcb");
    return env;
}

QProcessEnvironment ProgramSandbox::headlessEnvironment() const {
    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"})
        env.remove(name);
    return env;
}

QProcess& ProgramSandbox::start(const QStringList& args, const QProcessEnvironment& env) {
    auto p = std::make_unique<QProcess>();
    // A default-constructed QProcessEnvironment is empty, so the default argument selects
    // environment().
    p->setProcessEnvironment(env.isEmpty() ? environment() : env);
    p->setWorkingDirectory(QDir::rootPath()); // the program must not depend on it
    // The program's stderr goes straight to the test's stderr, while stdout stays readable by the
    // test.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(programPath(), args);
    // The unique_ptr keeps each QProcess at a fixed address as the vector grows, so the returned
    // reference stays valid.
    processes_.push_back(std::move(p));
    return *processes_.back();
}

// Buttons and DPI levels are numbered from 1 (K1..K8, DPI_SET1..4); MACRO_MODE2 is always written
// as 0.
QByteArray profileLines(const ProfileIni& profile) {
    QByteArray text;
    const auto line = [&](const QByteArray& key, int value) {
        text += key + "=" + QByteArray::number(value) + "\r\n";
    };
    for (std::size_t i = 0; i < profile.buttons.size(); ++i)
        line("K" + QByteArray::number(int(i) + 1), profile.buttons[i]);
    line("WHEEL_STATUS", profile.wheel);
    line("MACRO_MODE2", 0);
    line("DPI_LEVEL", profile.dpiLevel);
    for (std::size_t i = 0; i < profile.dpi.size(); ++i)
        line("DPI_SET" + QByteArray::number(int(i) + 1), profile.dpi[i]);
    for (std::size_t i = 0; i < profile.dpiEnabled.size(); ++i)
        line("DPI_SET_EN" + QByteArray::number(int(i) + 1), profile.dpiEnabled[i]);
    line("LED_STATUS", profile.light);
    line("DPI_SPEED", profile.pointerSpeed);
    line("WHEEL_SPEED", profile.wheelSpeed);
    line("FIRE_TIME", profile.fireTime);
    return text;
}

QByteArray configIni(const std::vector<std::pair<int, ProfileIni>>& profiles, int verSel) {
    QByteArray text = "[Init]\r\nCurConfig=1\r\nVER_SEL=" + QByteArray::number(verSel) + "\r\n";
    for (const auto& [n, profile] : profiles)
        text += "[Config" + QByteArray::number(n) + "]\r\n" + profileLines(profile);
    return text;
}

QByteArray withoutAppliedProfile(const QString& path) {
    QByteArray config = fileBytes(path);
    const qsizetype start = config.indexOf("[Config6]");
    if (start < 0)
        return {};
    // Removes the section up to and including the newline before the next "[" header.
    config.remove(start, config.indexOf("\n[", start) - start + 1);
    return config;
}

QByteArray englishProfileConfig(const std::array<int, 8>& buttons) {
    return configIni({{1, ProfileIni{.buttons = buttons}}});
}

CommandResult runCommand(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    CommandResult result;
    // On timeout or crash exitCode stays -1, so ok() is false.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        result.err = QStringLiteral("did not end within %1 ms").arg(timeoutMs);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        result.exitCode = p.exitCode();
    }
    result.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // Appended, so a timeout note comes before whatever the command wrote on stderr.
    result.err += QString::fromUtf8(p.readAllStandardError());
    if (p.error() == QProcess::FailedToStart)
        result.err += QStringLiteral("cannot start ") + program;
    return result;
}

bool waitForExit(QProcess& process, int timeoutMs) {
    // The state is checked first because waitForFinished returns false for a process that is no
    // longer running.
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        // Events are processed between checks so that pred can see results of queued signals; the
        // 5 ms sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace vux::test
