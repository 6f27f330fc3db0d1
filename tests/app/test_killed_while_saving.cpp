// A writer killed at random moments while it stores a profile in config.ini
// and the macros in the macro file, with the program's own saving code: every
// file always loads, with either the old or the new content.
#include "macros/MacroFile.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "tests/settings/ProfileValues.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace vux {
namespace {

using test::fileBytes;
using test::ProfileValues;
using test::valuesOf;

constexpr int kRounds = 250;

// One of the two generations a writer alternates between.
void fillGeneration(AppState& state, int g) {
    for (int k = 0; k < kButtonCount; ++k)
        state.profile.keyFunc[static_cast<std::size_t>(k)] = g == 0 ? k + 1 : 41 + k;
    state.profile.dpiLevel = g == 0 ? 0 : 2;
    state.profile.fireTime = g == 0 ? 50 : 240;
    std::lock_guard guard(state.macros.lock);
    const int count = g == 0 ? 2 : 12;
    for (int i = 0; i < kMacroTableSize; ++i) {
        MacroSlot& slot = state.macros.slotAt(i);
        slot = MacroSlot{};
        if (i >= count)
            continue;
        setMacroName(slot, QStringLiteral("gen%1 macro %2").arg(g).arg(i));
        slot.eventCount = static_cast<uint8_t>(g == 0 ? 4 : 200);
        for (int e = 0; e < slot.eventCount; ++e) {
            slot.events[e] = {static_cast<uint8_t>(0x41 + e % 26), static_cast<uint8_t>(e % 2 + 1)};
            slot.delays[e] = static_cast<uint16_t>(10 + e);
        }
    }
    state.macros.macroCount = static_cast<int16_t>(count);
}

void save(AppState& state, const QString& config, const QString& macros) {
    saveProfile(state, config, 1);
    saveMacroFile(state, macros);
}

struct Loaded {
    ProfileValues profile;
    QStringList macroLines;
};

Loaded load(const QString& config, const QString& macros, bool* macroFileLoaded) {
    AppState state;
    loadProfile(state, config, 1, false);
    *macroFileLoaded = loadMacroFile(state.macros, macros);
    Loaded l{valuesOf(state), {}};
    std::lock_guard guard(state.macros.lock);
    for (int i = 0; i < state.macros.macroCount; ++i)
        l.macroLines << encodeMacroLine(state.macros.slotAt(i));
    return l;
}

TEST(KilledWhileSaving, EveryFileLoadsWithTheOldOrTheNewContent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath("config.ini");
    const QString macros = dir.filePath("Macro_EN.dat");
    QFile::copy(QStringLiteral(VUX_DELIVERED_CONFIG), config);
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner);

    // The two generations as files and as loaded values; a save of one over the
    // other gives the same bytes whatever came before.
    AppState writer[2];
    QByteArray configBytes[2], macroBytes[2];
    Loaded loaded[2];
    for (int g : {0, 1, 0, 1}) {
        fillGeneration(writer[g], g);
        save(writer[g], config, macros);
        configBytes[g] = fileBytes(config);
        macroBytes[g] = fileBytes(macros);
        bool ok = false;
        loaded[g] = load(config, macros, &ok);
        ASSERT_TRUE(ok);
    }
    ASSERT_NE(configBytes[0], configBytes[1]);
    ASSERT_NE(macroBytes[0], macroBytes[1]);

    std::mt19937 random(14);
    std::uniform_int_distribution<long> delayNs(0, 4'000'000);
    int sawNew = 0;
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(1);
            for (int g = 1;; g ^= 1)
                save(writer[g], config, macros);
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        // The kill lands at a random moment of the writes.
        const timespec pause{0, delayNs(random)};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        const QByteArray c1 = fileBytes(config), m1 = fileBytes(macros);
        ASSERT_TRUE(c1 == configBytes[0] || c1 == configBytes[1]) << "round " << round;
        ASSERT_TRUE(m1 == macroBytes[0] || m1 == macroBytes[1]) << "round " << round;
        bool ok = false;
        const Loaded now = load(config, macros, &ok);
        ASSERT_TRUE(ok) << "round " << round;
        ASSERT_TRUE(now.profile == loaded[0].profile || now.profile == loaded[1].profile);
        ASSERT_TRUE(now.macroLines == loaded[0].macroLines ||
                    now.macroLines == loaded[1].macroLines);
        sawNew += c1 == configBytes[1];
        // Each round starts from the old generation again.
        save(writer[0], config, macros);
    }
    // The kills met the writes, not only the time before them.
    EXPECT_GT(sawNew, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

} // namespace
} // namespace vux
