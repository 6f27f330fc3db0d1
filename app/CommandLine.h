#pragma once
// The program's command line: switch, apply, export, import and query the
// profile in force from scripts and key bindings, and start hidden. A command
// goes to the running copy over the single-instance socket when there is one;
// a request and its outcome travel there as one line of JSON each.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vux {

struct CommandRequest {
    enum class Kind { None, Profile, Apply, Export, Import, Status };
    Kind kind = Kind::None;
    int profile = 0; // --profile N, as given (checked when carried out)
    QString file;    // --export/--import, an absolute path
    bool json = false;

    bool operator==(const CommandRequest&) const = default;
};

// Exit statuses of a command.
inline constexpr int kCommandDone = 0;
inline constexpr int kCommandFailed = 1;
inline constexpr int kUsageError = 2;

struct CommandOutcome {
    int status = kCommandDone;
    QString output; // printed on standard output (lines, may be empty)
    QString error;  // one line on standard error saying why, when status is not 0

    bool operator==(const CommandOutcome&) const = default;
};

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    CommandRequest request;
    bool startHidden = false;
    QString text; // the help or version text, or what is wrong with the line
};

// Parses arguments (the program's name first), GNU style. A relative FILE is
// made absolute against workingFolder. Several commands at once, --json
// without --status, --start-hidden with a command, a --profile that is no
// number and any stray argument are usage errors.
CommandLine parseCommandLine(const QStringList& arguments, const QString& workingFolder);

// Whether arguments hold an option of the toolkit ("-platform offscreen",
// "-style", ...), which only the widget application takes out of the line.
bool holdsToolkitOption(const QStringList& arguments);

QByteArray encodeRequest(const CommandRequest& request);
std::optional<CommandRequest> decodeRequest(const QByteArray& line);
QByteArray encodeOutcome(const CommandOutcome& outcome);
std::optional<CommandOutcome> decodeOutcome(const QByteArray& line);

} // namespace vux
