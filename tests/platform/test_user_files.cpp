/*
 * Tests how userFilesFolder chooses where the configuration and macro files live: beside the
 * program when its folder is writable, or in a VUX_GMouse folder under the config home otherwise.
 * In that second case the files are copied from the program folder the first time. Each test
 * starts from a fresh temporary program folder holding the three delivered files; the config home
 * starts out missing. Together they check when files are copied, when they are kept, and how the
 * folder falls back when it cannot be made. The last test checks how configHomeFolder reads
 * XDG_CONFIG_HOME.
 */
#include "platform/process/UserFiles.h"

#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vux {
namespace {

class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("program");
        test::writeBytes(program() + "/config.ini", "[Init]\r\nCurConfig=1\r\n");
        test::writeBytes(program() + "/Macro_EN.dat", "[Macros]\r\nmacroNum=0\r\n");
        // The two macro files differ in content, so copying one in place of the other would fail
        // the byte-for-byte comparisons.
        test::writeBytes(program() + "/Macro_CN.dat", "[Macros]\r\nmacroNum=1\r\n");
    }

    QString program() const { return dir.filePath("program"); }
    QString configHome() const { return dir.filePath("config"); }
    QString userFolder() const { return configHome() + "/VUX_GMouse"; }

    // Removed with its contents when the fixture is destroyed, so each test starts from an empty
    // config home.
    QTemporaryDir dir;
};

TEST_F(UserFilesTest, AWritableProgramFolderKeepsTheFilesBesideTheProgram) {
    // The config home must not even be created when the files stay beside the program.
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::Writable, configHome()), program());
    EXPECT_FALSE(QFileInfo::exists(configHome()));
}

TEST_F(UserFilesTest, AnInstalledCopySeedsTheUserFolderOnTheFirstStart) {
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::ReadOnly, configHome()), userFolder());
    for (const QString& name : userFileNames())
        EXPECT_EQ(test::fileBytes(userFolder() + "/" + name),
                  test::fileBytes(program() + "/" + name))
            << name.toStdString();
    // Nothing is left of the writes but the three files.
    EXPECT_EQ(QDir(userFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(UserFilesTest, TheUsersOwnFilesAreNeverOverwritten) {
    QDir().mkpath(userFolder());
    test::writeBytes(userFolder() + "/config.ini", "[Init]\r\nCurConfig=4\r\n");
    // An empty file still counts as the user's own and must not be refilled from the program's
    // copy.
    test::writeBytes(userFolder() + "/Macro_EN.dat", "");
    // This first start copies only Macro_CN.dat, the one file the user folder still lacks.
    userFilesFolder(program(), ProgramFolder::ReadOnly, configHome());
    // A later start (an upgrade delivering new copies) changes nothing either.
    test::writeBytes(program() + "/config.ini", "[Init]\r\nCurConfig=2\r\n");
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::ReadOnly, configHome()), userFolder());

    EXPECT_EQ(test::fileBytes(userFolder() + "/config.ini"), "[Init]\r\nCurConfig=4\r\n");
    EXPECT_EQ(test::fileBytes(userFolder() + "/Macro_EN.dat"), "");
    EXPECT_EQ(test::fileBytes(userFolder() + "/Macro_CN.dat"),
              test::fileBytes(program() + "/Macro_CN.dat"));
}

TEST_F(UserFilesTest, AMissingDeliveredCopySeedsNothing) {
    QFile::remove(program() + "/Macro_CN.dat");
    userFilesFolder(program(), ProgramFolder::ReadOnly, configHome());
    EXPECT_FALSE(QFileInfo::exists(userFolder() + "/Macro_CN.dat"));
    EXPECT_TRUE(QFileInfo::exists(userFolder() + "/Macro_EN.dat"));
}

TEST_F(UserFilesTest, AUserFolderThatCannotBeMadeLeavesTheProgramFolder) {
    // A plain file at the config home path makes creating the user folder beneath it fail.
    test::writeBytes(configHome(), "a file where the folder should be");
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::ReadOnly, configHome()), program());
    // An empty config home gives no user folder at all, so the program folder is kept as well.
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::ReadOnly, QString()), program());
}

// The package marks its copy as installed. Its folder may be writable (root
// runs it) and is still never written: the files go to the user folder, and
// stay out of the program folder even when the user folder cannot be made.
TEST_F(UserFilesTest, AnInstalledCopyNeverKeepsFilesInItsOwnFolder) {
    test::writeBytes(program() + "/installed", "");
    EXPECT_EQ(programFolderKind(program()), ProgramFolder::Installed);
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::Installed, configHome()), userFolder());
    EXPECT_EQ(test::fileBytes(userFolder() + "/config.ini"),
              test::fileBytes(program() + "/config.ini"));

    test::writeBytes(dir.filePath("blocked"), "a file where the config home should be");
    // Even though this folder cannot be made, an installed copy still gets the user folder path
    // and never its own folder.
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::Installed, dir.filePath("blocked")),
              dir.filePath("blocked") + "/VUX_GMouse");

    QFile::remove(program() + "/installed");
    EXPECT_EQ(programFolderKind(program()), ProgramFolder::Writable);
}

TEST(ConfigHome, FollowsAnAbsoluteXdgConfigHomeOnly) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Whether the variable was set is saved apart from its value, because an empty value and an
    // unset variable are not the same.
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(configHomeFolder(), "/somewhere/config");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    // A relative path is ignored, so the result falls back to ~/.config as if the variable were
    // unset.
    EXPECT_EQ(configHomeFolder(), QDir::homePath() + "/.config");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(configHomeFolder(), QDir::homePath() + "/.config");
    if (had)
        qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
} // namespace vux
