#include "platform/process/UserFiles.h"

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
        put(program() + "/config.ini", "[Init]\r\nCurConfig=1\r\n");
        put(program() + "/Macro_EN.dat", "[Macros]\r\nmacroNum=0\r\n");
        put(program() + "/Macro_CN.dat", "[Macros]\r\nmacroNum=1\r\n");
    }

    QString program() const { return dir.filePath("program"); }
    QString configHome() const { return dir.filePath("config"); }
    QString userFolder() const { return configHome() + "/VUX_GMouse"; }

    static void put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(UserFilesTest, AWritableProgramFolderKeepsTheFilesBesideTheProgram) {
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::Writable, configHome()), program());
    EXPECT_FALSE(QFileInfo::exists(configHome()));
}

TEST_F(UserFilesTest, AnInstalledCopySeedsTheUserFolderOnTheFirstStart) {
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::ReadOnly, configHome()), userFolder());
    for (const QString& name : userFileNames())
        EXPECT_EQ(read(userFolder() + "/" + name), read(program() + "/" + name))
            << name.toStdString();
    // Nothing is left of the writes but the three files.
    EXPECT_EQ(QDir(userFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(UserFilesTest, TheUsersOwnFilesAreNeverOverwritten) {
    QDir().mkpath(userFolder());
    put(userFolder() + "/config.ini", "[Init]\r\nCurConfig=4\r\n");
    put(userFolder() + "/Macro_EN.dat", "");
    userFilesFolder(program(), ProgramFolder::ReadOnly, configHome());
    // A later start (an upgrade delivering new copies) changes nothing either.
    put(program() + "/config.ini", "[Init]\r\nCurConfig=2\r\n");
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::ReadOnly, configHome()), userFolder());

    EXPECT_EQ(read(userFolder() + "/config.ini"), "[Init]\r\nCurConfig=4\r\n");
    EXPECT_EQ(read(userFolder() + "/Macro_EN.dat"), "");
    EXPECT_EQ(read(userFolder() + "/Macro_CN.dat"), read(program() + "/Macro_CN.dat"));
}

TEST_F(UserFilesTest, AMissingDeliveredCopySeedsNothing) {
    QFile::remove(program() + "/Macro_CN.dat");
    userFilesFolder(program(), ProgramFolder::ReadOnly, configHome());
    EXPECT_FALSE(QFileInfo::exists(userFolder() + "/Macro_CN.dat"));
    EXPECT_TRUE(QFileInfo::exists(userFolder() + "/Macro_EN.dat"));
}

TEST_F(UserFilesTest, AUserFolderThatCannotBeMadeLeavesTheProgramFolder) {
    put(configHome(), "a file where the folder should be");
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::ReadOnly, configHome()), program());
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::ReadOnly, QString()), program());
}

// The package marks its copy as installed. Its folder may be writable (root
// runs it) and is still never written: the files go to the user folder, and
// stay out of the program folder even when the user folder cannot be made.
TEST_F(UserFilesTest, AnInstalledCopyNeverKeepsFilesInItsOwnFolder) {
    put(program() + "/installed", "");
    EXPECT_EQ(programFolderKind(program()), ProgramFolder::Installed);
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::Installed, configHome()), userFolder());
    EXPECT_EQ(read(userFolder() + "/config.ini"), read(program() + "/config.ini"));

    put(dir.filePath("blocked"), "a file where the config home should be");
    EXPECT_EQ(userFilesFolder(program(), ProgramFolder::Installed, dir.filePath("blocked")),
              dir.filePath("blocked") + "/VUX_GMouse");

    QFile::remove(program() + "/installed");
    EXPECT_EQ(programFolderKind(program()), ProgramFolder::Writable);
}

TEST(ConfigHome, FollowsAnAbsoluteXdgConfigHomeOnly) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(configHomeFolder(), "/somewhere/config");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(configHomeFolder(), QDir::homePath() + "/.config");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(configHomeFolder(), QDir::homePath() + "/.config");
    if (had)
        qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
} // namespace vux
