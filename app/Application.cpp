#include "app/Application.h"

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/MainDialog.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/Workers.h"
#include "device/CommandReports.h"
#include "device/Discovery.h"
#include "engine/BackgroundTasks.h"
#include "engine/Indicator.h"
#include "macros/MacroFile.h"
#include "platform/SteadyClock.h"
#include "platform/desktop/DesktopSettings.h"
#include "platform/desktop/ResumeWatcher.h"
#include "platform/hid/SystemHidBackend.h"
#include "platform/input/InputBackends.h"
#include "platform/input/KeyCapture.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/ProgramPath.h"
#include "platform/process/RealtimeScheduling.h"
#include "platform/process/TerminationSignals.h"
#include "platform/process/UserFiles.h"
#include "platform/shell/ScreenSaver.h"
#include "platform/shell/SpawnLauncher.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "ui/ProgramMessage.h"
#include "ui/SkinLayout.h"

#include <QApplication>
#include <QDir>
#include <QSessionManager>

#include <cstdio>
#include <memory>

namespace vux {

namespace {

const QString kInstanceName = QStringLiteral("CVUX_GMouseApp");

void printLine(std::FILE* to, const QString& text) {
    if (text.isEmpty())
        return;
    std::fprintf(to, "%s%s", text.toLocal8Bit().constData(), text.endsWith('\n') ? "" : "\n");
    std::fflush(to);
}

int report(const CommandOutcome& outcome) {
    printLine(stdout, outcome.output);
    if (outcome.status != kCommandDone)
        printLine(stderr, QStringLiteral("VUX_GMouse: ") +
                              (outcome.error.isEmpty() ? QStringLiteral("failed") : outcome.error));
    return outcome.status;
}

// The paths of the program's files, as the window has them.
void setFolders(AppState& state) {
    const QString appFolder = folderOf(programFilePath());
    setProgramFolder(state, appFolder, userFilesFolder(appFolder));
}

bool englishInterface() {
    AppState state;
    setFolders(state);
    return readLanguage(state.shell.configPath) != 0;
}

QString notRespondingMessage(bool english, qint64 pid) {
    if (pid > 0)
        return english ? QStringLiteral("VUX_GMouse is already running (process %1) but does not "
                                        "respond. End it (kill %1) and start it again.")
                             .arg(pid)
                       : QStringLiteral("VUX_GMouse 已在运行（进程 %1），但没有响应。"
                                        "请结束它（kill %1）后重新启动。")
                             .arg(pid);
    return english ? QStringLiteral("VUX_GMouse is already running but does not respond. End it "
                                    "and start it again.")
                   : QStringLiteral("VUX_GMouse 已在运行，但没有响应。请结束它后重新启动。");
}

std::unique_ptr<SingleInstance> takeInstance() {
    return std::make_unique<SingleInstance>(userRuntimeFolder(), kInstanceName,
                                            fallbackRuntimeFolders);
}

// A command with no copy running: on config.ini, and on the mouse for
// --profile and --apply.
int runWithoutCopy(const CommandRequest& request) {
    auto state = std::make_unique<AppState>();
    setFolders(*state);
    loadProfileInForce(*state);
    const bool english = state->shell.isEnglish != 0;
    state->shell.macroFilePath = userMacroFilePath(*state);
    loadMacroFile(state->macros, state->shell.macroFilePath.get());
    SkinLayout names;
    SkinReport skinReport;
    loadSkinMain(names, state->shell.skinsFolder, english, skinReport);
    loadSkinColor(names, state->shell.skinsFolder, english, skinReport);

    std::unique_ptr<hid::HidBackend> hidBackend;
    std::unique_ptr<DesktopSettings> desktopSettings;
    if (request.kind == CommandRequest::Kind::Profile ||
        request.kind == CommandRequest::Kind::Apply) {
        hidBackend = hid::makeSystemHidBackend();
        desktopSettings = makeDesktopSettings();
        state->platform.hid = hidBackend.get();
        state->platform.desktop = desktopSettings.get();
    }
    bool notStored = false;
    state->hooks.profileNotStored = [&notStored] { notStored = true; };
    CommandOutcome outcome = carryOut(*state, request, CommandSite::NoRunningCopy, names);
    if (notStored && outcome.status == kCommandDone) {
        outcome.status = kCommandFailed;
        outcome.error = profileNotStoredMessage(state->shell.configPath, english);
    }
    return report(outcome);
}

// A command of the command line: carried out by the running copy, else here.
// No window opens.
int runCommand(const CommandRequest& request) {
    std::unique_ptr<SingleInstance> instance = takeInstance();
    std::optional<QByteArray> answer;
    for (int attempt = 0; !answer; ++attempt) {
        if (instance->isPrimary())
            return runWithoutCopy(request);
        answer = instance->sendCommand(encodeRequest(request));
        if (answer || attempt > 0 || !instance->holderGone())
            break;
        instance = takeInstance();
    }
    const std::optional<CommandOutcome> outcome = answer ? decodeOutcome(*answer) : std::nullopt;
    if (!outcome)
        return report(
            {kCommandFailed, {}, notRespondingMessage(englishInterface(), instance->holderPid())});
    return report(*outcome);
}

// Handles what the command line asks before any window: help, version, a
// usage error or a command. Returns the exit status, or nothing to start.
std::optional<int> runCommandLine(const CommandLine& line) {
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        printLine(stdout, line.text);
        return 0;
    case CommandLine::Action::UsageError:
        printLine(stderr,
                  QStringLiteral("VUX_GMouse: %1\nTry 'vux-gmouse --help'.").arg(line.text));
        return kUsageError;
    case CommandLine::Action::Run:
        break;
    }
    if (line.request.kind != CommandRequest::Kind::None)
        return runCommand(line.request);
    return std::nullopt;
}

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int runApplication(int argc, char** argv) {
    // A command, the help and the version need no display: they run in a core
    // application. Anything else (or a line that holds the toolkit's own
    // options, which only the widget application takes out) goes on below.
    const QStringList arguments = argumentsOf(argc, argv);
    const CommandLine early = parseCommandLine(arguments, QDir::currentPath());
    const bool startsWindow = early.action == CommandLine::Action::Run &&
                              early.request.kind == CommandRequest::Kind::None;
    const bool toolkitOptions =
        early.action == CommandLine::Action::UsageError && holdsToolkitOption(arguments);
    if (!startsWindow && !toolkitOptions) {
        QCoreApplication core(argc, argv);
        core.setApplicationName(QStringLiteral("VUX_GMouse"));
        return runCommandLine(early).value_or(0);
    }

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VUX_GMouse"));
    // The installed menu entry (packaging/desktop/), so desktops show its icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vux.VUX_GMouse"));
    app.setQuitOnLastWindowClosed(false);

    const CommandLine line = parseCommandLine(app.arguments(), QDir::currentPath());
    if (const std::optional<int> status = runCommandLine(line))
        return *status;

    std::unique_ptr<SingleInstance> instance = takeInstance();
    // Another instance runs: it restores its window, raised with the activation
    // token the desktop gave this start; this one shows nothing. When it ended
    // before it could answer, this start takes its place.
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    for (int attempt = 0; !instance->isPrimary(); ++attempt) {
        if (instance->requestRestore(SingleInstance::kAnswerMs, token))
            return 0;
        if (attempt == 0 && instance->holderGone()) {
            instance = takeInstance();
            continue;
        }
        const QString message = notRespondingMessage(englishInterface(), instance->holderPid());
        printLine(stderr, QStringLiteral("VUX_GMouse: ") + message);
        showProgramMessage(nullptr, message);
        return kCommandFailed;
    }

    auto state = std::make_unique<AppState>();
    setFolders(*state);

    // Synthesized input for the mouse's key functions and macros; it outlives
    // the workers, which are declared after it.
    const std::unique_ptr<InputInjector> injector = makeInputInjector();
    state->platform.injector = injector.get();
    const std::unique_ptr<KeyboardLayout> keyboardLayout = makeSessionKeyboardLayout();
    state->platform.keyboardLayout = keyboardLayout.get();

    // The mouse (its hidraw nodes, or a virtual mouse) and the desktop's pointer
    // and wheel settings; both outlive the workers, which are declared after them.
    const std::unique_ptr<hid::HidBackend> hidBackend = hid::makeSystemHidBackend();
    const std::unique_ptr<DesktopSettings> desktopSettings = makeDesktopSettings();
    state->platform.hid = hidBackend.get();
    state->platform.desktop = desktopSettings.get();

    // Declared before the workers so that they outlive them.
    SteadyClock clock;
    SpawnLauncher launcher;
    const std::unique_ptr<RealtimeScheduling> realtime = makeRealtimeScheduling();
    const std::unique_ptr<ScreenSaver> screenSaver = makeSessionScreenSaver();
    state->platform.clock = &clock;
    state->platform.launcher = &launcher;
    state->platform.realtime = realtime.get();
    state->platform.screenSaver = screenSaver.get();
    // Session-bus and RealtimeKit calls, away from the reader and the executor;
    // declared before the workers, which post to it, so that it outlives them.
    BackgroundTasks background;
    state->platform.background = &background;

    CVUX_GMouseDlg dialog(*state);
    Workers workers(*state);
    state->hooks.requestRepaint = [&dialog] { dialog.requestRepaint(); };
    state->hooks.startBlink = [&workers] { workers.startBlink(); };
    state->hooks.profileNotStored = [&dialog, s = state.get()] {
        QMetaObject::invokeMethod(
            &dialog, [&dialog, s] { tellProfileNotStored(*s, dialog); }, Qt::QueuedConnection);
    };
    state->hooks.settingNotSaved = [&dialog, s = state.get()](UnsavedSetting what) {
        tellSettingNotSaved(*s, dialog, what);
    };
    state->hooks.startAnimation = [&workers, s = state.get()] {
        workers.startOnDemand([s](std::stop_token stop) { animationLoop(*s, stop); });
    };

    bool closed = false;
    dialog.onClosed = [&] {
        closed = true;
        QCoreApplication::exit(0);
    };
    instance->listen(
        [&dialog](const QByteArray& token) {
            // The desktop raises a window only for the activation token its
            // launcher gave the later start; Qt takes it from the environment
            // at the window's next activation.
            if (!token.isEmpty())
                qputenv("XDG_ACTIVATION_TOKEN", token);
            dialog.restoreWindow();
        },
        [&dialog, s = state.get()](const QByteArray& line) {
            const std::optional<CommandRequest> request = decodeRequest(line);
            if (!request)
                return encodeOutcome({kCommandFailed, {}, QStringLiteral("unknown command")});
            return encodeOutcome(
                carryOut(*s, *request, CommandSite::RunningCopy, dialog.view().layout()));
        });

    // A termination signal or the end of the desktop session ends the program
    // through the close sequence too: no macro key stays down, the mouse gets
    // its notice. Nobody is there to answer a question, so none is asked.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &dialog,
                     [&dialog](int) { dialog.closeProgramUnasked(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &dialog,
                     [&dialog](QSessionManager&) { dialog.closeProgramUnasked(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &dialog,
                     [&dialog] { dialog.closeProgramUnasked(); });

    // Hot-plug notices, on this thread. The mouse's removal ends the program at
    // once with status 0: the window and the tray icon go without the close
    // sequence, so nothing is sent to the mouse and the pointer speed
    // stays as it is.
    hidBackend->watch([&](const hid::DeviceChange& change) {
        if (handleDeviceChange(*state, change) != DeviceChangeOutcome::MouseRemoved) {
            tellIfAccessDenied(*state, dialog);
            return;
        }
        dialog.removeTrayIcon();
        dialog.destroyWindow();
    });

    ResumeWatcher resume;
    QObject::connect(&resume, &ResumeWatcher::resumed, &dialog, [&] { applySettings(*state); });

    initDialog(*state, dialog, workers);
    int status = 0;
    if (!closed) {
        // A login autostart starts hidden: in the tray, or minimised without one.
        if (line.startHidden)
            dialog.hideToTray();
        else
            dialog.show();
        status = app.exec();
    }
    workers.stopAll();
    return status;
}

} // namespace vux
