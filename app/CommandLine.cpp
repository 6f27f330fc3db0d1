/*
 * Turns the program's arguments into a CommandLine, and carries command requests and their
 * outcomes as single JSON lines. parseCommandLine gives the Options table to QCommandLineParser
 * and answers help and version first. It then counts the command options and checks how they
 * combine, returning a usage error at the first problem it finds. holdsToolkitOption lets the
 * caller tell the toolkit's own options apart from real usage errors. The request codec uses the
 * kKindNames table in both directions, and decodeOutcome turns any status it does not know into a
 * failure.
 */
#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace vux {

namespace {

using Kind = CommandRequest::Kind;

// Pairs a request kind with its name in the JSON line.
struct KindName {
    Kind kind;
    const char* name;
};
// encodeRequest and decodeRequest both search this table, so a kind missing here is neither sent
// nor accepted. None is absent, so a None request encodes with no command key, and decoding
// refuses such a line.
constexpr std::array<KindName, 5> kKindNames{{{Kind::Profile, "profile"},
                                              {Kind::Apply, "apply"},
                                              {Kind::Export, "export"},
                                              {Kind::Import, "import"},
                                              {Kind::Status, "status"}}};

// Built once per parse; all() sets the order in which the parser learns the options and the help
// lists them.
struct Options {
    QCommandLineOption profile{QStringLiteral("profile"),
                               QStringLiteral("Make profile N (1-5) the one in force and apply it "
                                              "to the mouse, as its tab and Apply do."),
                               QStringLiteral("N")};
    QCommandLineOption apply{QStringLiteral("apply"),
                             QStringLiteral("Apply the profile in force to the mouse again.")};
    QCommandLineOption exportTo{QStringLiteral("export"),
                                QStringLiteral("Export the profile in force to FILE (section "
                                               "Config7; other sections stay)."),
                                QStringLiteral("FILE")};
    QCommandLineOption importFrom{
        QStringLiteral("import"),
        QStringLiteral("Import the profile of FILE into the profile in force and apply "
                       "it (only stored when no copy runs)."),
        QStringLiteral("FILE")};
    QCommandLineOption status{QStringLiteral("status"),
                              QStringLiteral("Print the profile in force, its DPI level and DPI, "
                                             "the light mode and the eight buttons' functions.")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("With --status: print one JSON object.")};
    QCommandLineOption startHidden{QStringLiteral("start-hidden"),
                                   QStringLiteral("Start in the tray (minimised where there is "
                                                  "no tray) instead of showing the window.")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and exit.")};

    QList<QCommandLineOption> all() const {
        return {profile, apply, exportTo, importFrom, status, json, startHidden, help, version};
    }
};

// Help layout: descriptions start at column 23, and rows stay within 79 characters, one short of
// an 80-column terminal.
constexpr qsizetype kDescriptionColumn = 23;
constexpr qsizetype kLineWidth = 79;

QString helpText(const QString& program, const Options& options) {
    QString text = QStringLiteral("Usage: %1 [OPTION]\n"
                                  "The companion program of the TESK gaming mouse. Without an\n"
                                  "option it starts (or shows the running copy's window).\n\n")
                       .arg(program);
    for (const QCommandLineOption& option : options.all()) {
        QStringList names;
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QLatin1Char(' ') + option.valueName();
        // The description in a column of its own, wrapped for an 80-column terminal.
        QString row = left.leftJustified(kDescriptionColumn - 1) + QLatin1Char(' ');
        qsizetype width = row.size();
        for (const QString& word : option.description().split(QLatin1Char(' '))) {
            // A word that would pass column 79 starts a new row indented to column 23. A word at
            // the column itself is never wrapped and gets no leading space, so a word too long for
            // any row runs past the width.
            if (width + 1 + word.size() > kLineWidth && width > kDescriptionColumn) {
                row += QLatin1Char('\n') + QString(kDescriptionColumn, QLatin1Char(' '));
                width = kDescriptionColumn;
            } else if (width > kDescriptionColumn) {
                row += QLatin1Char(' ');
                ++width;
            }
            row += word;
            width += word.size();
        }
        text += row + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\nWith a copy running, a command is carried out by it (its window shows the\n"
        "change).\n"
        "Exit status: 0 done, 1 refused or failed (one line on standard error says why),\n"
        "2 usage error.\n");
    return text;
}

CommandLine usageError(const QString& why) {
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.text = why;
    return line;
}

} // namespace

// Compacted short options let -hv mean -h -v. Options after a stray argument are still read, so
// the stray word is what gets reported. Any parse failure, such as an unknown option or a missing
// value, becomes a usage error with the parser's own text.
CommandLine parseCommandLine(const QStringList& arguments, const QString& workingFolder) {
    const Options options;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions(options.all());
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    CommandLine line;
    // Help is checked before version, and both before every other check, so --help with a stray
    // argument or with two commands still prints the help.
    if (parser.isSet(options.help)) {
        line.action = CommandLine::Action::Help;
        line.text = helpText(arguments.value(0, QStringLiteral("vux-gmouse")), options);
        return line;
    }
    if (parser.isSet(options.version)) {
        line.action = CommandLine::Action::Version;
        line.text = QStringLiteral("VUX_GMouse " VUX_VERSION "\n");
        return line;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'")
                              .arg(parser.positionalArguments().constFirst()));

    CommandRequest& request = line.request;
    int commands = 0;
    const auto take = [&](const QCommandLineOption& option, Kind kind) {
        if (!parser.isSet(option))
            return;
        // A value option given twice, such as --profile 1 --profile 2, counts as two commands and
        // is refused. A flag given twice has no values and counts once.
        commands += int(parser.values(option).size() > 1 ? 2 : 1);
        request.kind = kind;
    };
    take(options.profile, Kind::Profile);
    take(options.apply, Kind::Apply);
    take(options.exportTo, Kind::Export);
    take(options.importFrom, Kind::Import);
    take(options.status, Kind::Status);
    if (commands > 1)
        return usageError(QStringLiteral(
            "give one of --profile, --apply, --export, --import and --status at a time"));
    if (request.kind == Kind::Profile) {
        bool number = false;
        // Only the number form is checked here; an out-of-range number such as 9 passes and is
        // refused when it is carried out.
        request.profile = parser.value(options.profile).toInt(&number);
        if (!number)
            return usageError(QStringLiteral("--profile takes a number, not '%1'")
                                  .arg(parser.value(options.profile)));
    }
    const QCommandLineOption& fileOption =
        request.kind == Kind::Export ? options.exportTo : options.importFrom;
    if (request.kind == Kind::Export || request.kind == Kind::Import) {
        const QString file = parser.value(fileOption);
        // An empty value such as --export= is a usage error, and the message names the option by
        // its first name.
        if (file.isEmpty())
            return usageError(QStringLiteral("--%1 takes a file name").arg(fileOption.names()[0]));
        // Resolved against workingFolder and cleaned: out/../p.ini given in /home/u becomes
        // /home/u/p.ini, a path that does not depend on the running copy's folder.
        request.file = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(file));
    }
    request.json = parser.isSet(options.json);
    // --json is refused with every kind but status, including when no command is given.
    if (request.json && request.kind != Kind::Status)
        return usageError(QStringLiteral("--json goes with --status"));
    line.startHidden = parser.isSet(options.startHidden);
    if (line.startHidden && request.kind != Kind::None)
        return usageError(QStringLiteral("--start-hidden starts the program; it takes no command"));
    return line;
}

bool holdsToolkitOption(const QStringList& arguments) {
    static const QStringList toolkit{"platform",
                                     "platformpluginpath",
                                     "platformtheme",
                                     "plugin",
                                     "qwindowgeometry",
                                     "geometry",
                                     "qwindowicon",
                                     "icon",
                                     "qwindowtitle",
                                     "title",
                                     "reverse",
                                     "session",
                                     "display",
                                     "style",
                                     "stylesheet",
                                     "widgetcount",
                                     "name",
                                     "visual",
                                     "ncols",
                                     "cmap",
                                     "nograb",
                                     "dograb",
                                     "sync",
                                     "qmljsdebugger",
                                     "fontengine"};
    // Index 0 is the program name and is skipped. Plain words, such as the value in -platform
    // offscreen, and the bare -- are skipped too.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString word = arguments[i];
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("--"))
            continue;
        // All leading dashes are stripped, so -style and --style match alike. The name is cut at
        // '=', so --platform=offscreen matches platform. The match is case-sensitive.
        while (word.startsWith(QLatin1Char('-')))
            word.remove(0, 1);
        if (toolkit.contains(word.section(QLatin1Char('='), 0, 0)))
            return true;
    }
    return false;
}

// Writes one compact JSON object: the command name, the profile only for a profile request, the
// file only when set, and json only when true.
QByteArray encodeRequest(const CommandRequest& request) {
    QJsonObject object;
    for (const KindName& k : kKindNames)
        if (k.kind == request.kind)
            object.insert(QStringLiteral("command"), QString::fromLatin1(k.name));
    if (request.kind == Kind::Profile)
        object.insert(QStringLiteral("profile"), request.profile);
    if (!request.file.isEmpty())
        object.insert(QStringLiteral("file"), request.file);
    if (request.json)
        object.insert(QStringLiteral("json"), true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<CommandRequest> decodeRequest(const QByteArray& line) {
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    CommandRequest request;
    const QString name = object.value(QStringLiteral("command")).toString();
    for (const KindName& k : kKindNames)
        if (name == QLatin1String(k.name))
            request.kind = k.kind;
    if (request.kind == Kind::None)
        return std::nullopt;
    // Missing keys fall back to 0, empty and false. A profile of 0 is not refused here, but it
    // fails the 1 to 5 range check when carried out.
    request.profile = object.value(QStringLiteral("profile")).toInt(0);
    request.file = object.value(QStringLiteral("file")).toString();
    request.json = object.value(QStringLiteral("json")).toBool(false);
    // A file is always named by its absolute path: the running copy has its own folder.
    const bool needsFile = request.kind == Kind::Export || request.kind == Kind::Import;
    // A file must be present exactly for export and import: a status line with a file, or an
    // export line without one, is refused.
    if (needsFile != !request.file.isEmpty() || (needsFile && QDir::isRelativePath(request.file)))
        return std::nullopt;
    return request;
}

QByteArray encodeOutcome(const CommandOutcome& outcome) {
    QJsonObject object;
    object.insert(QStringLiteral("status"), outcome.status);
    object.insert(QStringLiteral("output"), outcome.output);
    object.insert(QStringLiteral("error"), outcome.error);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<CommandOutcome> decodeOutcome(const QByteArray& line) {
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue status = object.value(QStringLiteral("status"));
    // A missing or non-numeric status makes the whole line unreadable, and the caller reports that
    // as a copy that does not respond.
    if (!status.isDouble())
        return std::nullopt;
    CommandOutcome outcome;
    outcome.status = status.toInt(kCommandFailed);
    // Any status but 0 and 1, such as a usage error 2, becomes 1, so a command answered by the
    // running copy exits with 0 or 1 only.
    if (outcome.status != kCommandDone && outcome.status != kCommandFailed)
        outcome.status = kCommandFailed;
    outcome.output = object.value(QStringLiteral("output")).toString();
    outcome.error = object.value(QStringLiteral("error")).toString();
    return outcome;
}

} // namespace vux
