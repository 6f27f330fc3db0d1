// The udev rules of packaging/ on a real kernel's devices: with them in
// place, the mouse's hidraw node and /dev/uinput get the "uaccess" tag, which
// gives the user of the seat access (there is no seat in the virtual machine
// to grant the access itself). Runs only in scripts/kernel-test's virtual
// machine, as it installs the rules into the running udev.
#include "tests/support/CoreApp.h"
#include "tests/support/VirtualMouseProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using vux::test::VirtualMouseProcess;

const QString kRulesName = "70-vux-gmouse.rules";
const QString kRunRules = "/run/udev/rules.d";

// The tags udevadm's dry run gives the device at syspath.
QStringList udevTags(const QString& syspath) {
    QProcess udevadm;
    udevadm.setProcessChannelMode(QProcess::MergedChannels);
    udevadm.start("udevadm", {"test", "--action=add", syspath});
    if (!udevadm.waitForFinished(60000))
        return {"(udevadm test did not finish)"};
    // CURRENT_TAGS: the tags of this run; TAGS keeps those of earlier ones.
    QStringList tags;
    for (const QString& line : QString::fromUtf8(udevadm.readAll()).split('\n')) {
        if (line.startsWith("CURRENT_TAGS="))
            return line.mid(13).split(':', Qt::SkipEmptyParts);
        if (line.startsWith("TAGS="))
            tags = line.mid(5).split(':', Qt::SkipEmptyParts);
    }
    return tags;
}

class UdevRules : public ::testing::Test {
protected:
    vux::test::CoreApp qt;

    void SetUp() override {
        if (!std::getenv("VUX_KERNEL_VM"))
            GTEST_SKIP() << "installs udev rules: runs in scripts/kernel-test's virtual machine";
        // Ours, unless a copy is installed for good on this system.
        installedElsewhere_ = QFile::exists("/etc/udev/rules.d/" + kRulesName) ||
                              QFile::exists("/usr/lib/udev/rules.d/" + kRulesName) ||
                              QFile::exists("/lib/udev/rules.d/" + kRulesName);
    }
    void TearDown() override { QFile::remove(kRunRules + "/" + kRulesName); }

    void installRules() {
        QDir().mkpath(kRunRules);
        QFile::remove(kRunRules + "/" + kRulesName);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VUX_UDEV_RULES_PATH), kRunRules + "/" + kRulesName));
    }

    bool installedElsewhere_ = false;
};

TEST_F(UdevRules, TheMousesHidrawNodesAreTaggedForTheSeatUser) {
    for (const char* shape : {"--uhid", "--uhid-split"}) {
        // udev handles the mouse's arrival without the rules, so that what the
        // dry run shows is the rules' doing alone.
        QFile::remove(kRunRules + "/" + kRulesName);
        VirtualMouseProcess mouse(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH),
                                  QProcessEnvironment::systemEnvironment(), {shape});
        ASSERT_TRUE(mouse.waitForReady()) << mouse.errors().toStdString();
        const QStringList nodes = mouse.hidrawNodes();
        ASSERT_FALSE(nodes.isEmpty());
        QProcess::execute("udevadm", {"settle", "--timeout=30"});
        auto syspath = [](const QString& node) {
            return "/sys/class/hidraw/" + node.section('/', -1);
        };
        if (!installedElsewhere_) {
            for (const QString& node : nodes)
                EXPECT_FALSE(udevTags(syspath(node)).contains("uaccess")) << node.toStdString();
        }
        installRules();
        for (const QString& node : nodes)
            EXPECT_TRUE(udevTags(syspath(node)).contains("uaccess"))
                << shape << " " << node.toStdString();
    }
}

TEST_F(UdevRules, UinputIsTaggedForTheSeatUser) {
    const QString syspath = "/sys/devices/virtual/misc/uinput";
    if (!QFile::exists(syspath))
        GTEST_SKIP() << "the uinput module is not loaded";
    installRules();
    EXPECT_TRUE(udevTags(syspath).contains("uaccess"));
}

} // namespace
