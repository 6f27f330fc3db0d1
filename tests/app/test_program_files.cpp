// The real program and the files it keeps: an installed copy (this build
// installed into a staged tree, as the package installs it) never writes its
// own folder, even when it may (as root may write /usr/lib); a config.ini too
// large to use is told once, with its reason.
#include "tests/support/CoreApp.h"
#include "tests/support/Files.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/VirtualMouseProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vux {
namespace {

using test::fileBytes;
using test::VirtualMouseProcess;
using test::waitFor;

constexpr int kDeadlineMs = 60000;

// Every entry below folder (links as links) with a digest of what it holds.
QMap<QString, QByteArray> treeOf(const QString& folder) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray what =
            info.isSymLink() ? "link " + info.symLinkTarget().toUtf8()
            : info.isDir()   ? QByteArray("folder")
                           : QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
        what += ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
        tree.insert(QDir(folder).relativeFilePath(path), what);
    }
    return tree;
}

class ProgramFiles : public ::testing::Test {
protected:
    test::CoreApp qt;
    QTemporaryDir dir;
    QTemporaryDir runtime;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Offscreen, without a desktop whose settings the run could change, with
    // its own runtime folder (and so its own virtual mouse) and config home.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"})
            env.remove(name);
        return env;
    }

    void start(QProcess& program, const QString& path) {
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(path);
        ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
    }
    // The close sequence, as the desktop asks for it at logout.
    static void end(QProcess& program) {
        program.terminate();
        if (!program.waitForFinished(kDeadlineMs))
            program.kill();
        program.waitForFinished(kDeadlineMs);
    }
};

TEST_F(ProgramFiles, AnInstalledCopyKeepsTheUsersFilesAndNeverWritesItsOwnFolder) {
    const QString prefix = dir.filePath("usr");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(VUX_CMAKE_COMMAND, {"--install", VUX_BUILD_FOLDER, "--prefix", prefix});
    ASSERT_TRUE(test::waitForExit(install, kDeadlineMs));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const QString folder = prefix + "/lib/vux-gmouse";
    // The staged folder is ours to write, as /usr/lib/vux-gmouse is root's.
    ASSERT_TRUE(QFileInfo(folder).isWritable());
    // The help button's page and the package's documents are there.
    EXPECT_TRUE(QFileInfo(folder + "/README.md").isFile());
    for (const char* doc : {"share/doc/vux-gmouse/copyright", "share/doc/vux-gmouse/changelog.gz",
                            "share/man/man1/vux-gmouse.1.gz"})
        EXPECT_TRUE(QFileInfo(prefix + "/" + doc).isFile()) << doc;
    // Without the applied profile, which every start then stores.
    const QByteArray delivered = test::withoutAppliedProfile(folder + "/config.ini");
    ASSERT_FALSE(delivered.isEmpty());
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(folder + "/config.ini", delivered));
    const QMap<QString, QByteArray> before = treeOf(folder);

    VirtualMouseProcess mouse(VUX_VIRTUAL_MOUSE_PATH, environment());
    ASSERT_TRUE(mouse.waitForReady());
    QProcess program;
    start(program, folder + "/VUX_GMouse");
    // The start applies the profile in force and stores it as profile 6: in
    // the user's config.ini, not in the delivered one.
    const QString userConfig = dir.filePath("config/VUX_GMouse/config.ini");
    const auto stored = [&](const QString& path) { return fileBytes(path).contains("[Config6]"); };
    ASSERT_TRUE(
        waitFor([&] { return stored(userConfig) || stored(folder + "/config.ini"); }, kDeadlineMs))
        << program.readAllStandardError().toStdString();
    end(program);
    EXPECT_TRUE(stored(userConfig));

    EXPECT_EQ(treeOf(folder), before);
    for (const char* name : {"Macro_EN.dat", "Macro_CN.dat"})
        EXPECT_EQ(fileBytes(dir.filePath("config/VUX_GMouse/") + name),
                  fileBytes(folder + "/" + name))
            << name;
}

TEST_F(ProgramFiles, AConfigIniTooLargeToUseIsToldOnceWithItsReason) {
    test::ProgramSandbox box(VUX_PROGRAM_PATH);
    box.copyDeliveredData();
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(box.configPath(), test::configIni({})));
    ASSERT_TRUE(QFile::resize(box.configPath(), qint64(50) << 20)); // sparse
    const QByteArray big = box.readFile("config.ini").left(64);

    VirtualMouseProcess mouse(VUX_VIRTUAL_MOUSE_PATH, environment());
    ASSERT_TRUE(mouse.waitForReady());
    QProcess program;
    start(program, box.programPath());
    QByteArray said;
    const auto told = [&] {
        said += program.readAllStandardError();
        return said.count("16 MiB");
    };
    // The message comes after every read and write of the start.
    ASSERT_TRUE(waitFor([&] { return told() >= 1; }, kDeadlineMs)) << said.toStdString();
    end(program);
    EXPECT_EQ(told(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(box.configPath().toUtf8())) << said.toStdString();
    EXPECT_EQ(QFileInfo(box.configPath()).size(), qint64(50) << 20) << "left as it is";
    EXPECT_EQ(box.readFile("config.ini").left(64), big);
}

} // namespace
} // namespace vux
