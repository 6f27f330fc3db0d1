// The command line: what each argument list asks for, and the request and
// outcome lines that carry a command to the running copy and back.
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "state/AppState.h"
#include "ui/SkinLayout.h"

#include <gtest/gtest.h>

namespace vux {
namespace {

using Action = CommandLine::Action;
using Kind = CommandRequest::Kind;

TEST(CommandLine, EachArgumentListAsksForOneThing) {
    // Each row pairs an argument list with the action, request kind, profile, file, JSON flag and
    // start-hidden flag that parseCommandLine must give for it.
    const struct Case {
        QStringList args;
        Action action;
        Kind kind;
        int profile;
        // The expected file is absolute and normalized, resolved against the folder passed at the
        // call below: "a.ini" becomes "/work/a.ini" and "/x/../b.ini" becomes "/b.ini".
        QString file;
        bool json;
        bool hidden;
    } cases[] = {
        {{}, Action::Run, Kind::None, 0, {}, false, false},
        {{"--start-hidden"}, Action::Run, Kind::None, 0, {}, false, true},
        {{"--profile", "2"}, Action::Run, Kind::Profile, 2, {}, false, false},
        {{"--profile=5"}, Action::Run, Kind::Profile, 5, {}, false, false},
        // Out of range is refused when carried out (status 1), not a usage error.
        {{"--profile", "9"}, Action::Run, Kind::Profile, 9, {}, false, false},
        {{"--apply"}, Action::Run, Kind::Apply, 0, {}, false, false},
        {{"--export", "a.ini"}, Action::Run, Kind::Export, 0, "/work/a.ini", false, false},
        {{"--import", "/x/../b.ini"}, Action::Run, Kind::Import, 0, "/b.ini", false, false},
        {{"--status"}, Action::Run, Kind::Status, 0, {}, false, false},
        {{"--status", "--json"}, Action::Run, Kind::Status, 0, {}, true, false},
        {{"--help"}, Action::Help, Kind::None, 0, {}, false, false},
        {{"-h"}, Action::Help, Kind::None, 0, {}, false, false},
        {{"--version"}, Action::Version, Kind::None, 0, {}, false, false},
        {{"--profile", "x"}, Action::UsageError, Kind::None, 0, {}, false, false},
        {{"--profile"}, Action::UsageError, Kind::None, 0, {}, false, false},
        {{"--apply", "--status"}, Action::UsageError, Kind::None, 0, {}, false, false},
        {{"--profile", "1", "--profile", "2"}, Action::UsageError, Kind::None, 0, {}, false, false},
        {{"--json"}, Action::UsageError, Kind::None, 0, {}, false, false},
        {{"--apply", "--json"}, Action::UsageError, Kind::None, 0, {}, false, false},
        {{"--start-hidden", "--apply"}, Action::UsageError, Kind::None, 0, {}, false, false},
        {{"--export", ""}, Action::UsageError, Kind::None, 0, {}, false, false},
        {{"stray"}, Action::UsageError, Kind::None, 0, {}, false, false},
        {{"--bogus"}, Action::UsageError, Kind::None, 0, {}, false, false},
    };
    for (const Case& c : cases) {
        // The program's name goes first, as in argv. "/work" stands as the folder that relative
        // file names resolve against.
        const CommandLine line = parseCommandLine(QStringList{"vux-gmouse"} + c.args, "/work");
        // The joined arguments name a failing row in the message. The empty row gives an empty
        // name.
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(line.action, c.action) << name;
        // For a usage error only a non-empty message is required. The rows' request fields are not
        // compared for it.
        if (line.action == Action::UsageError) {
            EXPECT_FALSE(line.text.isEmpty()) << name;
            continue;
        }
        EXPECT_EQ(line.request.kind, c.kind) << name;
        EXPECT_EQ(line.request.profile, c.profile) << name;
        EXPECT_EQ(line.request.file, c.file) << name;
        EXPECT_EQ(line.request.json, c.json) << name;
        EXPECT_EQ(line.startHidden, c.hidden) << name;
    }
    // The help text must name --start-hidden. The version text must begin with the program's name
    // and a space.
    EXPECT_TRUE(parseCommandLine({"vux-gmouse", "--help"}, "/").text.contains("--start-hidden"));
    EXPECT_TRUE(parseCommandLine({"vux-gmouse", "--version"}, "/").text.startsWith("VUX_GMouse "));
}

// holdsToolkitOption picks out arguments such as -platform or --style=… from the program's own
// options like --status.
TEST(CommandLine, ToolkitOptionsAreToldApartFromOurs) {
    EXPECT_TRUE(holdsToolkitOption({"p", "-platform", "offscreen"}));
    EXPECT_TRUE(holdsToolkitOption({"p", "--style=fusion"}));
    EXPECT_FALSE(holdsToolkitOption({"p", "--bogus", "--status"}));
    // The first element counts as the program's name, so a lone "-platform" there is no option.
    EXPECT_FALSE(holdsToolkitOption({"-platform"})); // the program's own name
}

// Every request and outcome must encode to a line without '\n' and decode back equal, since a
// command travels as one line each way.
TEST(CommandLine, RequestsAndOutcomesSurviveTheirLine) {
    const CommandRequest requests[] = {
        {Kind::Profile, 3, {}, false},
        {Kind::Apply, 0, {}, false},
        {Kind::Export, 0, "/tmp/a b/名字.ini", false},
        {Kind::Import, 0, "/x.ini", false},
        {Kind::Status, 0, {}, true},
    };
    // The rows cover each request kind. The export path with a space and non-Latin letters must
    // also survive.
    for (const CommandRequest& r : requests) {
        const QByteArray line = encodeRequest(r);
        EXPECT_FALSE(line.contains('\n'));
        EXPECT_EQ(decodeRequest(line), r) << line.constData();
    }
    // The output holds a newline, yet its encoding must still be a single line.
    const CommandOutcome outcome{1, "two\nlines", "why"};
    EXPECT_FALSE(encodeOutcome(outcome).contains('\n'));
    EXPECT_EQ(decodeOutcome(encodeOutcome(outcome)), outcome);

    // Lines no copy of ours would send.
    for (const char* bad :
         {"", "nonsense", "[]", R"({"command":"reset"})", R"({"command":"import"})",
          R"({"command":"export","file":"rel.ini"})", R"({"command":"status","file":"/x"})"})
        EXPECT_FALSE(decodeRequest(bad)) << bad;
    // An outcome without a "status" is refused.
    EXPECT_FALSE(decodeOutcome(R"({"output":"x"})"));
    // A status of 7 decodes as kCommandFailed rather than as 7.
    EXPECT_EQ(decodeOutcome(R"({"status":7})")->status, kCommandFailed);
}

// --status speaks the interface language, by the skin's names of the functions
// and light modes; --json gives the same as one object.
TEST(CommandLine, StatusInTheInterfaceLanguage) {
    AppState state;
    SkinLayout names;
    names.funStrings[1] = QStringLiteral("左键");
    names.funStrings[2] = QStringLiteral("右键");
    names.colorTexts[2] = QStringLiteral("常亮");
    state.shell.currentProfile = 3;
    // An isEnglish of 0 selects the Chinese labels and the full-width colon and brackets asserted
    // below.
    state.shell.isEnglish = 0;
    // Button 2 (index 1) gets function 2, named "右键". Every other button gets function 1, "左键".
    for (std::size_t i = 0; i < kButtonCount; ++i)
        state.profile.keyFunc[i] = i == 1 ? 2 : 1;
    // The stored level is zero-based and reported one-based: dpiLevel 1 shows as level 2. Its
    // dpiSet entry 2 shows as 1600 DPI.
    state.profile.dpiLevel = 1;
    state.profile.dpiSet[1] = 2;
    state.profile.ledStatus = 2;
    const QStringList lines = statusReport(state, names, false).split('\n');
    // Eleven lines: profile, DPI and light, then the buttons, eight as the JSON array below shows.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("配置：3"));
    EXPECT_EQ(lines[1], QStringLiteral("DPI档位：2（1600 DPI）"));
    EXPECT_EQ(lines[2], QStringLiteral("灯光：常亮"));
    EXPECT_EQ(lines[4], QStringLiteral("按键2：右键"));
    // The JSON form carries the same values, with dpiLevel again one-based (2) and the keys in
    // alphabetical order.
    EXPECT_EQ(
        statusReport(state, names, true),
        QStringLiteral(R"({"buttons":["左键","右键","左键","左键","左键","左键","左键","左键"],)"
                       R"("dpi":1600,"dpiLevel":2,"light":"常亮","profile":3})"));
}

// The profile in force is the one the mouse has: a tab opened for editing
// afterwards changes nothing in the report.
TEST(CommandLine, StatusReportsTheAppliedProfileNotTheTabShown) {
    // The report reads state.derived.applied, what was last applied, and ignores currentProfile
    // and state.profile.
    AppState state;
    SkinLayout names;
    names.funStrings[1] = QStringLiteral("Left");
    names.funStrings[2] = QStringLiteral("Right");
    state.shell.isEnglish = 1;
    state.derived.applied.number = 2;
    state.derived.applied.settings.keyFunc[0] = 2;
    state.derived.applied.settings.dpiLevel = 0;
    // Applied level 0 with dpiSet[0] = 0 is reported as level 1 at 3200 DPI.
    state.derived.applied.settings.dpiSet[0] = 0;
    // The window shows profile 4, unapplied, with other settings.
    state.shell.currentProfile = 4;
    state.profile.keyFunc[0] = 1;
    state.profile.dpiLevel = 1;
    state.profile.dpiSet[1] = 2;
    const QStringList lines = statusReport(state, names, false).split('\n');
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("Profile: 2"));
    EXPECT_EQ(lines[1], QStringLiteral("DPI level: 1 (3200 DPI)"));
    // Button 1 takes function 2, "Right", from the applied settings. The shown tab's function 1
    // would have given "Left".
    EXPECT_EQ(lines[3], QStringLiteral("Button 1: Right"));
}

} // namespace
} // namespace vux
