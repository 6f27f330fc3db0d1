// The default macro files delivered in skins/: written by the program's own
// writer from the definitions of tools/default-macros, and sound macros.

#include "macros/KeyNames.h"
#include "macros/MacroFile.h"
#include "tests/support/Files.h"
#include "tools/default-macros/DefaultMacros.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace vux {
namespace {

// The path is rooted at the VUX_SOURCE_DIR macro, which must expand to a string literal for
// QStringLiteral to accept it.
QString deliveredFile(bool english) {
    return QStringLiteral(VUX_SOURCE_DIR) + (english
                                                 ? QStringLiteral("/skins/INI_EN/defMacro.dat")
                                                 : QStringLiteral("/skins/INI_CN/defMacro.dat"));
}

// Rebuilds each language's table from the generator's definitions, saves it with saveMacroFile and
// demands byte equality with the delivered file. A change to the definitions or to the writer's
// format fails here until the delivered files are regenerated.
TEST(DefaultMacros, DeliveredFilesAreWhatTheGeneratorWrites) {
    QTemporaryDir dir;
    for (bool english : {true, false}) {
        MacroTable table;
        const auto macros = defaultMacros(english);
        for (size_t i = 0; i < macros.size(); ++i)
            table.slotAt(static_cast<int>(i)) = macros[i];
        // The slots are filled first and the count is set afterwards, narrowed to the int16_t that
        // the table stores.
        table.macroCount = static_cast<int16_t>(macros.size());
        const QString path = dir.filePath(english ? "en.dat" : "cn.dat");
        ASSERT_TRUE(saveMacroFile(table, path));
        EXPECT_EQ(test::fileBytes(path), test::fileBytes(deliveredFile(english))) << english;
    }
}

// Each macro needs a non-empty name of at most 19 characters that is unique in its file and that
// findMacroByName resolves back to the macro's own index. It also needs repetition off with a
// count of 1, and at least one event.
TEST(DefaultMacros, EveryMacroIsSound) {
    for (bool english : {true, false}) {
        MacroTable table;
        ASSERT_TRUE(loadMacroFile(table, deliveredFile(english)));
        ASSERT_GE(table.macroCount, 4);
        std::set<QString> names;
        for (int i = 0; i < table.macroCount; ++i) {
            const MacroSlot m = table.snapshot(i);
            const QString name = macroName(m);
            EXPECT_FALSE(name.isEmpty());
            EXPECT_LE(name.size(), 19);
            EXPECT_TRUE(names.insert(name).second) << "duplicate " << name.toStdString();
            EXPECT_EQ(findMacroByName(table, name), i);
            EXPECT_EQ(m.repeatEnabled, 0);
            EXPECT_EQ(int{m.repeatCount}, 1);
            ASSERT_GT(m.eventCount, 0);
            // Every key is one the event list can name, and every press is released.
            std::map<int, int> held;
            for (int k = 0; k < m.eventCount; ++k) {
                const MacroEvent e = m.events[k];
                EXPECT_NE(keyName(e.keyCode, true), QStringLiteral("Not Available"))
                    << name.toStdString() << " event " << k;
                ASSERT_TRUE(e.action == kActionDown || e.action == kActionUp);
                held[e.keyCode] += e.action == kActionDown ? 1 : -1;
                EXPECT_GE(held[e.keyCode], 0) << name.toStdString() << " releases an unpressed key";
                // Every stored delay must be positive, the last event's included.
                EXPECT_GT(int{m.delays[k]}, 0);
            }
            for (auto [key, count] : held)
                EXPECT_EQ(count, 0) << name.toStdString() << " leaves key " << key << " pressed";
            // Slots from eventCount up to kMacroEventCapacity must hold key code 0, so no stray
            // event sits past the recorded ones.
            for (int k = m.eventCount; k < kMacroEventCapacity; ++k)
                EXPECT_EQ(m.events[k].keyCode, 0);
        }
    }
}

// The two files must pair up slot by slot. The names differ, and the Chinese ones contain only
// code points above 0x7F. Everything else in each slot must be identical.
TEST(DefaultMacros, BothLanguagesHoldTheSameMacrosUnderTheirOwnNames) {
    MacroTable en, cn;
    ASSERT_TRUE(loadMacroFile(en, deliveredFile(true)));
    ASSERT_TRUE(loadMacroFile(cn, deliveredFile(false)));
    ASSERT_EQ(en.macroCount, cn.macroCount);
    for (int i = 0; i < en.macroCount; ++i) {
        MacroSlot a = en.snapshot(i), b = cn.snapshot(i);
        EXPECT_NE(macroName(a), macroName(b));
        for (const QChar c : macroName(b))
            EXPECT_GT(c.unicode(), 0x7F) << "Chinese name with Latin text"; // no Latin letters
        // With both name buffers zeroed, memcmp compares every remaining byte of the two slots,
        // including the unused event and delay entries.
        std::memset(a.name, 0, sizeof a.name);
        std::memset(b.name, 0, sizeof b.name);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
    // The macros the program is known for.
    EXPECT_EQ(findMacroByName(en, QStringLiteral("Double Click")), 0);
    // Both files must open with the same macro at index 0 under their own names.
    EXPECT_EQ(findMacroByName(cn, QStringLiteral("双击")), 0);
    EXPECT_LT(findMacroByName(en, QStringLiteral("Screenshot")), en.macroCount);
    EXPECT_LT(findMacroByName(en, QStringLiteral("Click Burst")), en.macroCount);
}

} // namespace
} // namespace vux
