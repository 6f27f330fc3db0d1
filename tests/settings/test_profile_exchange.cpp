// Import, export and factory reset of profiles through INI files.
#include "settings/ProfileExchange.h"

#include "platform/ini/IniFile.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "tests/settings/ProfileValues.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace vux {
namespace {

using test::ProfileValues;
using test::valuesOf;

// Keys must already end in CRLF, because only the header's line ending is added here.
QByteArray section(const char* name, const char* keys) {
    return QByteArray("[") + name + "]\r\n" + keys;
}

// A non-factory profile. Its DPI_LEVEL of 2 has DPI_SET_EN3=1, so the level in force stays 2 on
// load.
const char* const kProfileA = "K1=2\r\nK2=1\r\nK3=3\r\nK4=31\r\nK5=41\r\nK6=6\r\nK7=17\r\nK8=13\r\n"
                              "DPI_LEVEL=2\r\nWHEEL_STATUS=1\r\nMACRO_MODE2=1\r\n"
                              "DPI_SET1=4\r\nDPI_SET_EN1=0\r\nDPI_SET2=3\r\nDPI_SET_EN2=1\r\n"
                              "DPI_SET3=0\r\nDPI_SET_EN3=1\r\nDPI_SET4=2\r\nDPI_SET_EN4=0\r\n"
                              "LED_STATUS=2\r\nDPI_SPEED=7\r\nWHEEL_SPEED=5\r\nFIRE_TIME=144\r\n";

// Each test gets its own temporary folder as app folder and config.ini path, with English and
// profile 1 in force. The reset tests reach config.ini through configPath.
class ProfileExchange : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AppState state;

    void SetUp() override {
        state.shell.appFolder = dir.path();
        state.shell.configPath = dir.filePath("config.ini");
        state.shell.isEnglish = 1;
        state.shell.currentProfile = 1;
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const {
        test::writeBytes(file(name), bytes);
    }
    QByteArray read(const QString& name) const { return test::fileBytes(file(name)); }
    // Loads profile A of a file into the settings in force.
    void loadA() {
        // a.ini is rewritten on every call, so each loop round starts from the same profile A.
        write("a.ini", section("Config1", kProfileA));
        loadProfile(state, file("a.ini"), 1, false);
    }
};

TEST_F(ProfileExchange, ExportThenImportRestoresEveryField) {
    loadA();
    const ProfileValues exported = valuesOf(state);
    ASSERT_TRUE(exportProfileFile(state, file("out.ini")));

    // macroMode is reset to 0 as well, and ASSERT_NE makes sure the state really differs from A.
    // Without that, the final equality could pass with an import that changed nothing.
    setFactoryProfile(state);
    state.profile.macroMode = 0;
    ASSERT_NE(valuesOf(state), exported);
    // The import reads the Config7 section, which is where the export above wrote.
    EXPECT_EQ(importProfileFile(state, file("out.ini")), ImportResult::Loaded);
    EXPECT_EQ(valuesOf(state), exported);
}

TEST_F(ProfileExchange, ExportIntoConfigChangesOnlyItsExchangeSection) {
    const QByteArray before = "; mine\r\n[Init]\r\nCurConfig=1\r\nVER_SEL=1\r\n" +
                              section("Config7", "K1=9\r\nEXTRA=keep\r\n") +
                              section("Config1", kProfileA);
    write("config.ini", before);
    loadProfile(state, state.shell.configPath, 1, false);
    ASSERT_TRUE(exportProfileFile(state, state.shell.configPath));

    const QByteArray after = read("config.ini");
    // The export updated the existing Config7 in place: the comment line and [Init] stay first, K1
    // becomes 2, the unknown EXTRA key survives, and Config1 stays untouched at the end.
    EXPECT_TRUE(
        after.startsWith("; mine\r\n[Init]\r\nCurConfig=1\r\nVER_SEL=1\r\n[Config7]\r\nK1=2"));
    EXPECT_TRUE(after.contains("EXTRA=keep\r\n"));
    EXPECT_TRUE(after.endsWith(section("Config1", kProfileA)));
    // FIRE_TIME was absent from Config7 before, so the export added it.
    EXPECT_EQ(ini::readString(state.shell.configPath, "Config7", "FIRE_TIME", 5), "144");
}

TEST_F(ProfileExchange, ExportThatCannotBeWrittenFails) {
    loadA();
    // Neither a missing folder on the path nor a folder standing in the file's place can be
    // written, and the export returns false for both.
    EXPECT_FALSE(exportProfileFile(state, file("no/such/folder/out.ini")));
    QDir(dir.path()).mkdir("taken.ini");
    EXPECT_FALSE(exportProfileFile(state, file("taken.ini")));
}

TEST_F(ProfileExchange, UnusableImportsChangeNothing) {
    struct Case {
        const char* what;
        QByteArray bytes; // empty: no file at all
        ImportResult result;
    };
    // The binary case gives its length of 24 explicitly, so the zero bytes inside the literal are
    // kept and the text "[Config7" without a closing bracket ends the data. Each of the last two
    // cases breaks exactly one rule: the first has enabled levels but no left click, the second a
    // left click but no enabled level.
    const Case cases[] = {
        {"missing file", {}, ImportResult::Missing},
        {"other sections only", section("Config1", kProfileA), ImportResult::NoProfile},
        {"empty Config7", section("Config7", ""), ImportResult::NoProfile},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[Config7", 24),
         ImportResult::NoProfile},
        {"no left click", section("Config7", "K1=2\r\nK2=3\r\nDPI_SET_EN1=1\r\nDPI_SET_EN2=1\r\n"),
         ImportResult::NoLeftClick},
        {"no DPI level", section("Config7", "K1=1\r\nK2=2\r\nFIRE_TIME=80\r\n"),
         ImportResult::NoDpiLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // profile A is loaded again before each case, so "before" is the same for every case
        // whatever an earlier one did.
        loadA();
        const ProfileValues before = valuesOf(state);
        // Removes the file left by the previous case, so the missing-file case finds nothing.
        QFile::remove(file("in.ini"));
        if (!c.bytes.isEmpty())
            write("in.ini", c.bytes);
        EXPECT_EQ(importProfileFile(state, file("in.ini")), c.result);
        EXPECT_EQ(valuesOf(state), before);
        // Both language variants of every refusal must have text. The English one is selected by
        // true, as RefusedFilesNameTheirReason shows.
        EXPECT_FALSE(importRefusedMessage(c.result, true).isEmpty());
        EXPECT_FALSE(importRefusedMessage(c.result, false).isEmpty());
    }
}

// A file that cannot be used says why, in one read of it: the import's refusal,
// the failed export's message and the reason given for config.ini.
TEST_F(ProfileExchange, RefusedFilesNameTheirReason) {
    struct Case {
        const char* condition;
        std::function<void(const QString&)> make;
        ImportResult result;
        QString importMessage;
        QString problem; // settingsFileProblem, also in the export's message
    };
    // A valid Config7 is written first and the file is then grown to one byte past 16 MiB, so size
    // is the only thing wrong with it.
    const auto tooLarge = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(section("Config7", kProfileA));
        ASSERT_TRUE(f.resize((qint64(16) << 20) + 1)); // sparse: no 16 MiB written
    };
    const QString large = QStringLiteral("The file is larger than 16 MiB, too large to be a "
                                         "settings file; it is left as it is.");
    const Case cases[] = {
        {"over 16 MiB", tooLarge, ImportResult::TooLarge,
         "The file is larger than 16 MiB, too large to be a mouse profile. Nothing was changed.",
         large},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
         ImportResult::Unreadable, "The file cannot be read. Nothing was changed.",
         "The file cannot be read."},
        {"a FIFO",
         [](const QString& path) {
             // A FIFO is not a regular file, and the import reports it as Unreadable, just like a
             // folder.
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         ImportResult::Unreadable, "The file cannot be read. Nothing was changed.",
         "The file cannot be read."},
        {"missing", [](const QString&) {}, ImportResult::Missing,
         "The file does not exist. Nothing was changed.", ""},
        {"no Config7", [&](const QString&) { write("in.ini", section("Config1", kProfileA)); },
         ImportResult::NoProfile,
         "The file holds no mouse profile (no section Config7). Nothing was changed.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        const QString path = file("in.ini");
        // Removing both a file and a folder at the path means each case starts with nothing there,
        // whatever the previous case made.
        QFile::remove(path);
        QDir(path).removeRecursively();
        c.make(path);
        loadA();
        const ProfileValues before = valuesOf(state);
        const ImportResult result = importProfileFile(state, path);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(importRefusedMessage(result, true), c.importMessage);
        EXPECT_FALSE(importRefusedMessage(result, false).isEmpty());
        EXPECT_EQ(valuesOf(state), before);
        // settingsFileProblem is empty for a missing file and for one without Config7, since the
        // export can still write to both. Only files with a problem are expected to make the
        // export fail.
        EXPECT_EQ(settingsFileProblem(path, true), c.problem);
        if (!c.problem.isEmpty()) {
            EXPECT_FALSE(exportProfileFile(state, path));
            // The export's message is the fixed sentence with the path, followed by the same
            // problem text. The false variant must end with its own problem text too.
            EXPECT_EQ(exportFailedMessage(path, true),
                      "The profile could not be written to " + path + ". " + c.problem);
            EXPECT_TRUE(
                exportFailedMessage(path, false).endsWith(settingsFileProblem(path, false)));
        }
    }
}

TEST_F(ProfileExchange, PartialExchangeSectionWithALeftClickIsTaken) {
    // Lowercase names match. K2 is absent and loads as 0, which the import accepts. Level 3 with
    // step 4 gets area 4 + 60 + 10, that is step + 60 + 5 × level index.
    write("in.ini", section("Config7", "k1=1\r\ndpi_set_en3=1\r\nDPI_SET3=4\r\n"));
    EXPECT_EQ(importProfileFile(state, file("in.ini")), ImportResult::Loaded);
    EXPECT_EQ(state.profile.keyFunc[0], 1);
    EXPECT_EQ(state.profile.keyFunc[1], 0);
    EXPECT_EQ(state.derived.dpiArea[2], 4 + 60 + 10);
}

// CfgReset3 is absent. Each factory section present has its own FIRE_TIME (202, 204, 205, 215), so
// a test can tell which section was copied into which ConfigN.
const QByteArray kDelivered =
    "[Init]\r\nCurConfig=1\r\nVER_SEL=1\r\n" + section("Config1", kProfileA) +
    section("Config2", kProfileA) + section("Config3", kProfileA) +
    section("CfgReset2", "K1=1\r\nK2=2\r\nDPI_SET_EN1=1\r\nFIRE_TIME=202\r\n") +
    section("CfgReset4", "K1=1\r\nDPI_SET_EN2=1\r\nFIRE_TIME=204\r\n") +
    section("CfgReset5", "K1=1\r\nDPI_SET_EN1=1\r\nFIRE_TIME=205\r\n") +
    section("CfgReset_EN5", "K1=1\r\nDPI_SET_EN1=1\r\nFIRE_TIME=215\r\n");

ProfileValues factoryValues(int macroMode) {
    AppState s;
    // macroMode is set before setFactoryProfile, and the reset test expects 1 to survive, so the
    // value passed here is the one kept.
    s.profile.macroMode = macroMode;
    setFactoryProfile(s);
    return valuesOf(s);
}

TEST_F(ProfileExchange, ResetStoresFactoryProfilesAndLoadsTheCurrentOne) {
    write("config.ini", kDelivered);
    loadA(); // macroMode 1 is in force and is kept by the reset
    resetProfiles(state);

    // Both the state in force and the stored Config1 must be the factory profile with A's
    // macroMode 1, since kDelivered has no factory section for profile 1.
    EXPECT_EQ(valuesOf(state), factoryValues(1));
    AppState stored;
    loadProfile(stored, state.shell.configPath, 1, false);
    EXPECT_EQ(valuesOf(stored), factoryValues(1));
    const auto fire = [&](int n) {
        return ini::readString(state.shell.configPath, QStringLiteral("Config%1").arg(n),
                               "FIRE_TIME", 5);
    };
    EXPECT_EQ(fire(2), "202");
    EXPECT_EQ(fire(4), "204");
    EXPECT_EQ(fire(5), "215") << "English (flag 1) takes CfgReset_EN5";
    // CfgReset3 is missing: profile 3 is the factory one, never an all-zero one.
    loadProfile(stored, state.shell.configPath, 3, false);
    EXPECT_EQ(stored.profile.keyFunc[0], 1);
    // 50 is the built-in factory FIRE_TIME, as SaveIntoNewSectionWritesKeysInOrder shows.
    EXPECT_EQ(fire(3), "50");
}

// The reset first keeps the files it replaces; a missing one has nothing to
// keep, and one that cannot be copied is named (the reset then changes nothing).
TEST_F(ProfileExchange, ResetKeepsTheReplacedFilesOrNamesTheOneItCannotKeep) {
    write("config.ini", kDelivered);
    const QString config = file("config.ini");
    const QString macros = file("Macro_EN.dat");
    // An empty result means every file was kept or had nothing to keep. Macro_EN.dat does not
    // exist yet, so it gets no .bak file.
    EXPECT_EQ(keepResetBackups({config, macros}), QString());
    EXPECT_EQ(read("config.ini.bak"), kDelivered);
    EXPECT_FALSE(QFile::exists(macros + ".bak"));

    // With a folder in the macro file's place, copying fails and keepResetBackups returns that
    // path.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Macro_EN.dat"));
    EXPECT_EQ(keepResetBackups({config, macros}), macros);
    EXPECT_EQ(resetBackupFailedMessage(macros, true),
              macros + " could not be kept as a .bak file. Nothing was reset.");
    EXPECT_TRUE(resetBackupFailedMessage(macros, false).contains(macros));
}

TEST_F(ProfileExchange, ResetTakesProfileFiveByTheExactLanguageFlag) {
    // Only flag 1 takes CfgReset_EN5, while 0 and 2 take CfgReset5. The test is equality with 1,
    // not merely nonzero.
    for (int flag : {0, 1, 2}) {
        SCOPED_TRACE(flag);
        // config.ini is written again in each round, because the reset before it replaced Config5.
        write("config.ini", kDelivered);
        state.shell.isEnglish = flag;
        resetProfiles(state);
        EXPECT_EQ(ini::readString(state.shell.configPath, "Config5", "FIRE_TIME", 5),
                  flag == 1 ? "215" : "205");
    }
}

TEST_F(ProfileExchange, ResetWithoutAUserProfileNumberLoadsProfileOne) {
    write("config.ini", kDelivered);
    // 0 is outside 1 to 5, so the reset falls back to profile 1 and stores that number back.
    state.shell.currentProfile = 0;
    resetProfiles(state);
    EXPECT_EQ(state.shell.currentProfile, 1);
    EXPECT_EQ(valuesOf(state).keyFunc, factoryValues(0).keyFunc);
}

TEST_F(ProfileExchange, ResetOfTheCurrentProfileFourLoadsTheDeliveredOne) {
    // For profile 4, the reset loads kDelivered's CfgReset4, which sets FIRE_TIME 204 and K1 1.
    write("config.ini", kDelivered);
    state.shell.currentProfile = 4;
    resetProfiles(state);
    EXPECT_EQ(state.profile.fireTime, 204);
    EXPECT_EQ(state.profile.keyFunc[0], 1);
}

} // namespace
} // namespace vux
