// The macro file format byte for byte, loading of damaged files, lookup by name
// and the reset to the default macros.

#include "macros/MacroFile.h"
#include "platform/ini/IniFile.h"
#include "state/AppState.h"
#include "tests/support/Files.h"
#include "tests/support/MacroSlots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

namespace vux {
namespace {

// Concatenates the field text the given number of times, so repeatField("000", 39) yields 117
// characters standing for 39 zero fields.
QString repeatField(const char* field, int times) {
    QString s;
    for (int i = 0; i < times; ++i)
        s += QLatin1String(field);
    return s;
}

// The macro "A": no repetition, repeat count 1, A down and A up, 30 ms after each.
MacroSlot exampleMacro() {
    return test::macroOf({{65, kActionDown, 30}, {65, kActionUp, 30}}, 0, 1, QStringLiteral("A"));
}

// Golden encoding of exampleMacro, three characters per record byte. "065" plus 39 zero fields is
// the 40-byte name holding the single UTF-16 unit 'A', low byte first. Then come repeat flag 0,
// repeat count 1 as the pair 001 000, and event count 2. Each event follows as key, action, delay
// low, delay high (65, 1, 30, 0 and 65, 2, 30, 0). Then 1012 zero fields, 1064 fields in all.
QString exampleLine() {
    return QStringLiteral("065") + repeatField("000", 39) + QStringLiteral("000001000002") +
           QStringLiteral("065001030000") + QStringLiteral("065002030000") +
           repeatField("000", 1012);
}

// Compares raw bytes, so padding and the bytes after a name's terminator must match too, not only
// the fields a reader would look at.
bool sameBytes(const MacroSlot& a, const MacroSlot& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The name mixes ASCII with characters outside Latin-1, so round trips exercise the UTF-16 name
// storage and not only single-byte text.
MacroSlot randomMacro(std::mt19937& rng, int index) {
    return test::randomMacro(rng, QStringLiteral("Macro %1 é宏").arg(index));
}

class MacroFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    void writeFile(const QString& name, const QByteArray& content) const {
        test::writeBytes(path(name), content);
    }
    QByteArray readFile(const QString& name) const { return test::fileBytes(path(name)); }
    // Writes slots 0 to size-1 under the table's lock and sets macroCount to the size; slots from
    // the size on keep whatever they held before.
    void setTable(const std::vector<MacroSlot>& macros) {
        std::lock_guard guard(table.lock);
        for (size_t i = 0; i < macros.size(); ++i)
            table.slotAt(static_cast<int>(i)) = macros[i];
        table.macroCount = static_cast<int16_t>(macros.size());
    }

    // Each test gets a fresh directory, removed with the fixture, so file names can repeat across
    // tests.
    QTemporaryDir dir;
    MacroTable table;
};

// Each value is appended zero-padded to exactly three digits, and the text already in the string
// must stay untouched.
TEST(MacroFormat, AppendField3WritesThreeDigits) {
    struct Case {
        uint8_t value;
        const char* text;
    } cases[] = {{0, "000"},  {5, "005"},  {9, "009"},   {10, "010"},
                 {30, "030"}, {99, "099"}, {100, "100"}, {255, "255"}};
    for (const Case& c : cases) {
        QString text = QStringLiteral("x");
        appendField3(text, c.value);
        EXPECT_EQ(text, QStringLiteral("x") + QLatin1String(c.text)) << int(c.value);
    }
}

// Fields 0 to 43 map to the same byte: name, repeat flag, repeat count and event count. From field
// 44 each event takes four fields: key and action go to bytes 44+2k and 45+2k, its delay to 554+2k
// and 555+2k. For event 1, field 48 gives byte 44+2 = 46.
TEST(MacroFormat, FieldsInterleaveEventsWithTheirDelays) {
    EXPECT_EQ(macroFieldOffset(0), 0);
    EXPECT_EQ(macroFieldOffset(43), 43);
    EXPECT_EQ(macroFieldOffset(44), 44);  // keyCode of event 0
    EXPECT_EQ(macroFieldOffset(45), 45);  // action of event 0
    EXPECT_EQ(macroFieldOffset(46), 554); // delay 0, low byte
    EXPECT_EQ(macroFieldOffset(47), 555); // delay 0, high byte
    EXPECT_EQ(macroFieldOffset(48), 46);  // keyCode of event 1
    EXPECT_EQ(macroFieldOffset(1062), 1062);
    EXPECT_EQ(macroFieldOffset(1063), 1063); // high byte of the last delay
    // Every record byte is carried by exactly one field.
    std::vector<int> seen(sizeof(MacroSlot), 0);
    // Counting hits per byte proves the mapping covers the whole record once: a skipped or doubled
    // byte would leave a count of 0 or 2.
    for (int d = 0; d < kMacroFieldCount; ++d)
        ++seen.at(static_cast<size_t>(macroFieldOffset(d)));
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
}

TEST(MacroFormat, ExampleMacroEncodesToItsGoldenLine) {
    const QString line = encodeMacroLine(exampleMacro());
    EXPECT_EQ(line.size(), kMacroLineLength);
    EXPECT_EQ(line, exampleLine());
    EXPECT_TRUE(sameBytes(decodeMacroLine(exampleLine()), exampleMacro()));
}

// 1000 is 0x03E8, written low byte first as 232 then 3 at field 41. Delay 300 is 0x012C, written
// as 44 then 1 at field 46. 0xABCD in the last delay ends the line as 205 171.
TEST(MacroFormat, DelayAndRepeatCountAreLittleEndianPairs) {
    MacroSlot m{};
    m.repeatCount = 1000;
    m.delays[0] = 300;
    m.delays[254] = 0xABCD;
    const QString line = encodeMacroLine(m);
    EXPECT_EQ(line.mid(41 * 3, 6), QStringLiteral("232003"));
    EXPECT_EQ(line.mid(46 * 3, 6), QStringLiteral("044001"));
    EXPECT_EQ(line.right(6), QStringLiteral("205171"));
}

// Each three-character group is read like a C decimal parse truncated to a byte. Leading blanks
// and one sign are taken, and digits stop at the first non-digit. So "-01" gives -1, wrapped to
// 255; "999" gives 999 - 3*256 = 231; "256" wraps to 0. Every line here ends after the first
// field, so the event count stays 0.
TEST(MacroFormat, DamagedFieldsReadAsDecimalTextToInteger) {
    struct Case {
        QString line;
        uint8_t byte0;
    } cases[] = {
        {QStringLiteral("065"), 65},  {QStringLiteral("65"), 65},  {QStringLiteral("6"), 6},
        {QStringLiteral(""), 0},      {QStringLiteral("abc"), 0},  {QStringLiteral("6x5"), 6},
        {QStringLiteral(" 65"), 65},  {QStringLiteral("+65"), 65}, {QStringLiteral("-01"), 255},
        {QStringLiteral("999"), 231}, {QStringLiteral("256"), 0},  {QStringLiteral("--1"), 0},
        {QStringLiteral("\t 7"), 7},  {QStringLiteral("٣٣٣"), 0}, // non-ASCII digits are not digits
    };
    for (const Case& c : cases) {
        const MacroSlot m = decodeMacroLine(c.line);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&m)[0], c.byte0) << c.line.toStdString();
        EXPECT_EQ(m.eventCount, 0);
    }
}

// 48 * 3 + 2 = 146 characters keeps fields 0 to 47 whole, which cover the event count, event 0 and
// its delay, and leaves only "06" of field 48.
TEST(MacroFormat, ShortLineLeavesLaterFieldsZero) {
    const QString full = encodeMacroLine(exampleMacro());
    // Cut in the middle of the second event's key code.
    const MacroSlot m = decodeMacroLine(full.left(48 * 3 + 2));
    EXPECT_EQ(m.eventCount, 2);
    EXPECT_EQ(m.events[0].keyCode, 65);
    EXPECT_EQ(int{m.delays[0]}, 30);
    EXPECT_EQ(m.events[1].keyCode, 6); // "06" of "065"
    EXPECT_EQ(m.events[1].action, 0);
    EXPECT_EQ(int{m.delays[1]}, 0);
}

// Every field set to 65 fills all twenty name units with 0x4141; decoding still zeroes the last
// unit, so the name reads as 19 units whatever the file holds.
TEST(MacroFormat, NameEndsWithinItsFortyBytesWhateverTheFileHolds) {
    const QString line = repeatField("065", kMacroFieldCount);
    const MacroSlot m = decodeMacroLine(line);
    EXPECT_EQ(int{m.name[19]}, 0);
    EXPECT_EQ(macroName(m).size(), 19);
    EXPECT_EQ(macroName(m), QString(19, QChar(0x4141)));
}

// The name keeps at most 19 UTF-16 units plus a zero unit. A pair starting at unit 18 would need
// unit 19, so the whole pair is dropped and the terminator moves to unit 18.
TEST(MacroFormat, LongNamesAreCutWithoutSplittingACharacter) {
    MacroSlot m{};
    setMacroName(m, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(macroName(m), QStringLiteral("abcdefghijklmnopqrs"));
    EXPECT_EQ(int{m.name[19]}, 0);
    // 18 units, then a surrogate pair: the pair does not fit and is dropped whole.
    setMacroName(m, QString(18, u'x') + QStringLiteral("😀"));
    EXPECT_EQ(macroName(m), QString(18, u'x'));
    EXPECT_EQ(int{m.name[18]}, 0);
    setMacroName(m, QStringLiteral("宏"));
    EXPECT_EQ(macroName(m), QStringLiteral("宏"));
    EXPECT_EQ(int{m.name[1]}, 0);
}

// The count is clamped to 0 through 12. Text that is not a number, a negative value and one far
// beyond any integer all land inside that range.
TEST(MacroFormat, MacroCountIsClippedToTheTable) {
    EXPECT_EQ(decodeMacroCount(QStringLiteral("")), 0);
    EXPECT_EQ(decodeMacroCount(QStringLiteral("x")), 0);
    EXPECT_EQ(decodeMacroCount(QStringLiteral("5")), 5);
    EXPECT_EQ(decodeMacroCount(QStringLiteral("12")), 12);
    EXPECT_EQ(decodeMacroCount(QStringLiteral("13")), 12);
    EXPECT_EQ(decodeMacroCount(QStringLiteral("99")), 12);
    EXPECT_EQ(decodeMacroCount(QStringLiteral("-1")), 0);
    EXPECT_EQ(decodeMacroCount(QStringLiteral("99999999999")), 12);
}

// The writer's layout is section Macros, key macroNum, then one entry per macro keyed by its
// decimal index, every line ended by CR LF.
TEST_F(MacroFileTest, ExampleMacroFileIsWrittenByteForByte) {
    setTable({exampleMacro()});
    ASSERT_TRUE(saveMacroFile(table, path("Macro_EN.dat")));
    const QByteArray expected =
        QByteArray("[Macros]\r\nmacroNum=1\r\n0=") + exampleLine().toLatin1() + QByteArray("\r\n");
    EXPECT_EQ(readFile("Macro_EN.dat"), expected);
}

// A fixed seed keeps the random macros the same on every run; all twelve slots are filled so the
// full count is exercised.
TEST_F(MacroFileTest, SaveThenLoadRestoresEveryByte) {
    std::mt19937 rng(4711);
    std::vector<MacroSlot> macros;
    for (int i = 0; i < kMacroMax; ++i)
        macros.push_back(randomMacro(rng, i));
    setTable(macros);
    ASSERT_TRUE(saveMacroFile(table, path("all.dat")));

    MacroTable loaded;
    ASSERT_TRUE(loadMacroFile(loaded, path("all.dat")));
    ASSERT_EQ(loaded.macroCount, kMacroMax);
    // Loading selects the last loaded macro.
    EXPECT_EQ(loaded.selectedMacro, kMacroMax - 1);
    for (int i = 0; i < kMacroMax; ++i)
        EXPECT_TRUE(sameBytes(loaded.snapshot(i), macros[static_cast<size_t>(i)])) << i;
    // The blank entry the recorder copies from is never touched.
    EXPECT_TRUE(sameBytes(loaded.snapshot(12), MacroSlot{}));
}

// With no macros, no entry keys are written. Loading resets selectedMacro to 0 even from 7, though
// there is no macro to select.
TEST_F(MacroFileTest, EmptyTableWritesOnlyTheCount) {
    ASSERT_TRUE(saveMacroFile(table, path("empty.dat")));
    EXPECT_EQ(readFile("empty.dat"), QByteArray("[Macros]\r\nmacroNum=0\r\n"));
    MacroTable loaded;
    loaded.selectedMacro = 7;
    EXPECT_TRUE(loadMacroFile(loaded, path("empty.dat")));
    EXPECT_EQ(loaded.macroCount, 0);
    EXPECT_EQ(loaded.selectedMacro, 0);
}

// The file promises three macros but has only keys 0 and 1. Key 2 reads as an empty line, and its
// zero repeat count is raised to 1.
TEST_F(MacroFileTest, MissingEntryKeyLoadsAllZero) {
    writeFile("gap.dat", QByteArray("[Macros]\r\nmacroNum=3\r\n0=") + exampleLine().toLatin1() +
                             QByteArray("\r\n1=") + exampleLine().toLatin1() + QByteArray("\r\n"));
    setTable({exampleMacro(), exampleMacro(), exampleMacro()});
    ASSERT_TRUE(loadMacroFile(table, path("gap.dat")));
    EXPECT_EQ(table.macroCount, 3);
    EXPECT_TRUE(sameBytes(table.snapshot(1), exampleMacro()));
    // Nothing but the repeat count of a macro that plays once.
    EXPECT_TRUE(sameBytes(table.snapshot(2), newMacro(QString())));
}

// Import uses the whole-file check. Every fault below is refused with its own status, and the
// table keeps its two macros byte for byte.
TEST_F(MacroFileTest, ImportTakesOnlyWholeSoundMacroFiles) {
    const QByteArray good = exampleLine().toLatin1();
    QByteArray badField = good;
    // Field 44 is the key code of event 0. 256 does not fit a byte; the lenient decoder wraps it
    // to 0, but import refuses it.
    badField.replace(44 * 3, 3, "256"); // a key code beyond a byte
    QByteArray letters = good;
    letters.replace(44 * 3, 3, "0x1");
    // The first 40 fields become "065", so no name unit is zero. good.mid(120) skips exactly those
    // 40 fields, which keeps the line length.
    const QByteArray unterminated = QByteArray("065").repeated(40) + good.mid(120);
    struct Case {
        const char* what;
        QByteArray content;
        MacroFileStatus expected;
    };
    // Unlike loading, import does not clip a count of 13 or a negative count; both are Damaged. A
    // short line of 3000 of 3192 characters and hex-looking text are refused too.
    const std::vector<Case> cases{
        {"a profile file", "[Config7]\r\nDPI=1\r\n", MacroFileStatus::NotMacroFile},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), MacroFileStatus::NotMacroFile},
        {"too many macros", "[Macros]\r\nmacroNum=13\r\n", MacroFileStatus::Damaged},
        {"a negative count", "[Macros]\r\nmacroNum=-1\r\n", MacroFileStatus::Damaged},
        {"an entry missing", "[Macros]\r\nmacroNum=2\r\n0=" + good + "\r\n",
         MacroFileStatus::Damaged},
        {"a short line", "[Macros]\r\nmacroNum=1\r\n0=" + good.left(3000) + "\r\n",
         MacroFileStatus::Damaged},
        {"a field above 255", "[Macros]\r\nmacroNum=1\r\n0=" + badField + "\r\n",
         MacroFileStatus::Damaged},
        {"letters in a field", "[Macros]\r\nmacroNum=1\r\n0=" + letters + "\r\n",
         MacroFileStatus::Damaged},
        {"a name without its end", "[Macros]\r\nmacroNum=1\r\n0=" + unterminated + "\r\n",
         MacroFileStatus::Damaged},
    };
    std::mt19937 rng(7);
    const MacroSlot mine = randomMacro(rng, 1);
    for (const Case& c : cases) {
        setTable({mine, exampleMacro()});
        writeFile("import.dat", c.content);
        EXPECT_EQ(importMacroFile(table, path("import.dat")), c.expected) << c.what;
        EXPECT_EQ(table.macroCount, 2) << c.what;
        EXPECT_TRUE(sameBytes(table.snapshot(0), mine)) << c.what;
        // Every refusal status has an English import message.
        EXPECT_FALSE(macroFileMessage(c.expected, path("import.dat"), true, true).isEmpty());
    }
    // A file that does not exist has its own status, separate from the unreadable and damaged
    // ones.
    EXPECT_EQ(importMacroFile(table, path("absent.dat")), MacroFileStatus::Missing);

    // Only a complete, valid file replaces the table, its count included.
    writeFile("import.dat", "[Macros]\r\nmacroNum=1\r\n0=" + good + "\r\n");
    EXPECT_EQ(importMacroFile(table, path("import.dat")), MacroFileStatus::Loaded);
    EXPECT_EQ(table.macroCount, 1);
    EXPECT_TRUE(sameBytes(table.snapshot(0), exampleMacro()));
}

// Saving two macros over a file of three does not delete key 2, so the stale line stays. Loading
// must then ignore entries past macroNum and blank their slots.
TEST_F(MacroFileTest, FewerMacrosLeaveOldKeysThatLoadingIgnores) {
    std::mt19937 rng(1);
    setTable({randomMacro(rng, 0), randomMacro(rng, 1), randomMacro(rng, 2)});
    ASSERT_TRUE(saveMacroFile(table, path("m.dat")));
    const MacroSlot third = table.snapshot(2);
    table.macroCount = 2;
    ASSERT_TRUE(saveMacroFile(table, path("m.dat")));
    // The buffer is one character longer than a line, so the whole stale line can be compared.
    EXPECT_EQ(ini::readString(path("m.dat"), "Macros", "2", kMacroLineLength + 1),
              encodeMacroLine(third));

    MacroTable loaded;
    {
        std::lock_guard guard(loaded.lock);
        // A leftover in slot 2 shows that loading clears slots past the count instead of leaving
        // them as they were.
        loaded.slotAt(2) = exampleMacro();
    }
    ASSERT_TRUE(loadMacroFile(loaded, path("m.dat")));
    EXPECT_EQ(loaded.macroCount, 2);
    // An entry past the macros holds nothing, whatever it held before.
    EXPECT_TRUE(sameBytes(loaded.snapshot(2), MacroSlot{}));
}

// A missing file makes loading report failure, yet the table is still emptied: count 0, selection
// 0 and slot 0 blank.
TEST_F(MacroFileTest, MissingFileLoadsNoMacrosAndBlankEntries) {
    setTable({exampleMacro()});
    table.selectedMacro = 0;
    EXPECT_FALSE(loadMacroFile(table, path("nothing.dat")));
    EXPECT_EQ(table.macroCount, 0);
    EXPECT_EQ(table.selectedMacro, 0);
    EXPECT_TRUE(sameBytes(table.snapshot(0), MacroSlot{}));
}

// A zero repeat count in memory is written as 1; fields 40 to 42 read 001 001 000. A zero in the
// file is read as 1 by the decoder and by both file checks.
TEST_F(MacroFileTest, RepeatCountIsOneTo65535InTheFileWhateverTheTableHeld) {
    MacroSlot zero = exampleMacro();
    zero.repeatEnabled = 1;
    zero.repeatCount = 0;
    EXPECT_EQ(encodeMacroLine(zero).mid(40 * 3, 9), QStringLiteral("001001000"));
    QString line = encodeMacroLine(exampleMacro());
    line.replace(41 * 3, 6, QStringLiteral("000000"));
    EXPECT_EQ(int{decodeMacroLine(line).repeatCount}, 1);
    writeFile("zero.dat", "[Macros]\r\nmacroNum=1\r\n0=" + line.toLatin1() + "\r\n");
    for (MacroFileCheck check : {MacroFileCheck::Lenient, MacroFileCheck::Whole}) {
        const MacroFileRead read = readMacroFile(path("zero.dat"), check);
        ASSERT_EQ(read.status, MacroFileStatus::Loaded);
        EXPECT_EQ(int{read.macros.entries[0].repeatCount}, 1);
    }
}

// Why a macro file could not be taken, as the user is told it, on loading
// (start-up, language switch) and on an import.
TEST_F(MacroFileTest, RefusalsNameTheirRealReason) {
    // Resizing makes a sparse 50 MiB file, past the 16 MiB limit, without writing its data.
    writeFile("huge.dat", "[Macros]\r\nmacroNum=0\r\n");
    {
        QFile huge(path("huge.dat"));
        ASSERT_TRUE(huge.resize(qint64(50) << 20)); // sparse: nothing is written
    }
    // A directory with a file's name exists but cannot be read as one, which gives Unreadable.
    QDir(dir.path()).mkdir("folder.dat");
    writeFile("profile.dat", "[Config7]\r\nDPI=1\r\n");
    writeFile("damaged.dat", "[Macros]\r\nmacroNum=1\r\n0=123\r\n");
    struct Case {
        const char* file;
        MacroFileCheck check;
        MacroFileStatus status;
        const char* message; // English; %1 is the file
    };
    // Lenient loading and whole-file import share statuses; only the import messages add that the
    // macros were not changed. Every refusal leaves the read result with count 0.
    const std::vector<Case> cases{
        {"absent.dat", MacroFileCheck::Lenient, MacroFileStatus::Missing, "找不到配置文件"},
        {"huge.dat", MacroFileCheck::Lenient, MacroFileStatus::TooLarge,
         "The macro file %1 is larger than 16 MiB and was not read."},
        {"folder.dat", MacroFileCheck::Lenient, MacroFileStatus::Unreadable,
         "The macro file %1 cannot be read."},
        {"huge.dat", MacroFileCheck::Whole, MacroFileStatus::TooLarge,
         "The macro file %1 is larger than 16 MiB and was not read. The macros were not changed."},
        {"folder.dat", MacroFileCheck::Whole, MacroFileStatus::Unreadable,
         "The macro file %1 cannot be read. The macros were not changed."},
        {"profile.dat", MacroFileCheck::Whole, MacroFileStatus::NotMacroFile,
         "The file %1 holds no macros. The macros were not changed."},
        {"damaged.dat", MacroFileCheck::Whole, MacroFileStatus::Damaged,
         "The macro file %1 is damaged. The macros were not changed."},
    };
    for (const Case& c : cases) {
        // The whole-file check is the import path, so it also selects the import wording of the
        // message.
        const bool import = c.check == MacroFileCheck::Whole;
        SCOPED_TRACE(std::string(c.file) + (import ? " imported" : " loaded"));
        const MacroFileRead read = readMacroFile(path(c.file), c.check);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.macros.count, 0);
        const QString english = macroFileMessage(read.status, path(c.file), true, import);
        EXPECT_EQ(english, QString::fromUtf8(c.message).arg(path(c.file)));
        // Only the missing file has one text for both languages.
        const QString chinese = macroFileMessage(read.status, path(c.file), false, import);
        // The third argument selects English and the fourth the import wording. Only Missing
        // yields the same text with English off.
        EXPECT_EQ(chinese == english, c.status == MacroFileStatus::Missing);
    }
}

// Count 99 is clipped to 12, so only keys 0 to 11 of the 20 are read. Slot 12, the blank entry,
// stays zero though every field is 255. Slot 11 still shows event count 255 and a forced zero at
// name unit 19.
TEST_F(MacroFileTest, HostileCountIsClippedAndNeverReachesTheBlankEntry) {
    QByteArray text("[Macros]\r\nmacroNum=99\r\n");
    const QByteArray hostile = repeatField("255", kMacroFieldCount).toLatin1();
    for (int i = 0; i < 20; ++i)
        text += QByteArray::number(i) + '=' + hostile + "\r\n";
    writeFile("hostile.dat", text);
    ASSERT_TRUE(loadMacroFile(table, path("hostile.dat")));
    EXPECT_EQ(table.macroCount, kMacroMax);
    EXPECT_EQ(table.selectedMacro, kMacroMax - 1);
    const MacroSlot m = table.snapshot(11);
    EXPECT_EQ(m.eventCount, 255);
    EXPECT_EQ(int{m.name[19]}, 0);
    EXPECT_TRUE(sameBytes(table.snapshot(12), MacroSlot{}));

    // A negative count loads as no macros and still counts as a successful load.
    writeFile("negative.dat", "[Macros]\r\nmacroNum=-5\r\n0=" + hostile + "\r\n");
    ASSERT_TRUE(loadMacroFile(table, path("negative.dat")));
    EXPECT_EQ(table.macroCount, 0);
}

// Section and key are found regardless of case, and only the first two characters of the value are
// read as the count.
TEST_F(MacroFileTest, CountIsReadFromTwoCharacters) {
    writeFile("three.dat", "[macros]\r\nMACRONUM=123\r\n");
    ASSERT_TRUE(loadMacroFile(table, path("three.dat")));
    EXPECT_EQ(table.macroCount, 12); // "12" of "123"
}

// A match must be exact and case-sensitive, and only slots below macroCount are searched. Each
// miss here, including the stale entry in slot 2, returns 2, which equals macroCount.
TEST_F(MacroFileTest, FindMacroByNameIsExactAndCaseSensitive) {
    MacroSlot copy = exampleMacro(), paste = exampleMacro(), stale = exampleMacro();
    setMacroName(copy, QStringLiteral("Copy"));
    setMacroName(paste, QStringLiteral("Paste"));
    setMacroName(stale, QStringLiteral("Stale"));
    setTable({copy, paste, stale});
    table.macroCount = 2; // the third entry is no longer in use
    EXPECT_EQ(findMacroByName(table, QStringLiteral("Copy")), 0);
    EXPECT_EQ(findMacroByName(table, QStringLiteral("Paste")), 1);
    EXPECT_EQ(findMacroByName(table, QStringLiteral("copy")), 2);
    EXPECT_EQ(findMacroByName(table, QStringLiteral("Cop")), 2);
    EXPECT_EQ(findMacroByName(table, QStringLiteral("Stale")), 2);
}

// A player thread copies entries while loads alternate between a 12-macro and a 3-macro file. Each
// copy must equal an entry of one of the files or a blank slot, never a mix of two.
TEST_F(MacroFileTest, LoadingWhileThePlayerCopiesAnEntryNeverTearsIt) {
    std::mt19937 rng(11);
    std::vector<MacroSlot> first, second;
    for (int i = 0; i < kMacroMax; ++i)
        first.push_back(randomMacro(rng, i));
    for (int i = 0; i < 3; ++i)
        second.push_back(randomMacro(rng, 100 + i));
    setTable(first);
    ASSERT_TRUE(saveMacroFile(table, path("first.dat")));
    setTable(second);
    ASSERT_TRUE(saveMacroFile(table, path("second.dat")));

    std::atomic<bool> done{false};
    std::thread player([&] {
        int checked = 0;
        // The thread runs at least one pass even if every load finishes before it starts, so the
        // check is never empty.
        while (!done.load() || checked == 0) {
            // The count is read without the lock, so it may come from an older table than the
            // entries copied after it.
            const int count = table.macroCount;
            for (int i = 0; i < count; ++i) {
                const MacroSlot copy = table.snapshot(i);
                // A count read just before a shorter table came may meet a blank entry.
                const bool whole = sameBytes(copy, first[static_cast<size_t>(i)]) ||
                                   (i < 3 && sameBytes(copy, second[static_cast<size_t>(i)])) ||
                                   (i >= 3 && sameBytes(copy, MacroSlot{}));
                EXPECT_TRUE(whole) << "entry " << i;
                ++checked;
            }
        }
    });
    // Even rounds load second.dat and odd rounds first.dat, so the last of the 40 rounds loads
    // first.dat.
    for (int round = 0; round < 40; ++round)
        loadMacroFile(table, path(round % 2 ? "first.dat" : "second.dat"));
    done = true;
    player.join();
}

// Points every folder the reset looks in at the temporary directory and counts the repaint
// requests made through the hook.
class MacroResetTest : public MacroFileTest {
protected:
    void SetUp() override {
        state.shell.appFolder = dir.path();
        state.shell.userFolder = dir.path();
        state.shell.skinsFolder = dir.filePath("skins");
        QDir(dir.path()).mkpath("skins/INI_EN");
        QDir(dir.path()).mkpath("skins/INI_CN");
        state.hooks.requestRepaint = [this] { ++repaints; };
    }
    AppState state;
    int repaints = 0;
};

// The defaults file uses comments, lower case, blanks around '=', LF endings and an extra key 5
// past the count. All of it is accepted and key 5 is ignored. With English and view mode 0, no
// page refresh or repaint is requested.
TEST_F(MacroResetTest, DefaultsAreLoadedAndSavedAsTheUserFile) {
    MacroSlot def = exampleMacro();
    setMacroName(def, QStringLiteral("Default"));
    setTable({def});
    // The delivered file in a foreign layout: lower-case names, blanks, extra keys.
    writeFile("skins/INI_EN/defMacro.dat", QByteArray("; defaults\n[macros]\nMACRONUM = 1\n0 = ") +
                                               encodeMacroLine(def).toLatin1() + "\n5=junk\n");
    // An existing user file with no macros is replaced by the defaults.
    writeFile("Macro_EN.dat", "[Macros]\r\nmacroNum=0\r\n");
    state.shell.isEnglish = 1;
    state.view.viewMode = 0;
    int refreshed = 0;
    ASSERT_TRUE(resetMacrosToDefault(state, [&] { ++refreshed; }));
    EXPECT_EQ(state.macros.macroCount, 1);
    EXPECT_EQ(macroName(state.macros.snapshot(0)), QStringLiteral("Default"));
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(repaints, 0);
    // The user file comes out in the writer's layout, not as a copy.
    EXPECT_EQ(readFile("Macro_EN.dat"), QByteArray("[Macros]\r\nmacroNum=1\r\n0=") +
                                            encodeMacroLine(def).toLatin1() + "\r\n");
}

// The Chinese interface reads its defaults from INI_CN and writes Macro_CN.dat. View mode 1 calls
// the refresh callback and requests one repaint. The defaults were written by saveMacroFile, so
// the saved user file matches them byte for byte.
TEST_F(MacroResetTest, ChineseInterfaceUsesItsOwnFilesAndRefreshesTheMacroPage) {
    setTable({exampleMacro(), exampleMacro()});
    ASSERT_TRUE(saveMacroFile(table, path("skins/INI_CN/defMacro.dat")));
    state.shell.isEnglish = 0;
    state.view.viewMode = 1;
    int refreshed = 0;
    ASSERT_TRUE(resetMacrosToDefault(state, [&] { ++refreshed; }));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(state.macros.macroCount, 2);
    EXPECT_EQ(readFile("Macro_CN.dat"), readFile("skins/INI_CN/defMacro.dat"));
    EXPECT_FALSE(QFile::exists(path("Macro_EN.dat")));
}

// Without a defaults file, the reset reports failure and changes neither the table nor the user
// file.
TEST_F(MacroResetTest, MissingDefaultsLeaveTheUsersMacrosAlone) {
    std::mt19937 rng(3);
    std::vector<MacroSlot> mine = {randomMacro(rng, 0), randomMacro(rng, 1)};
    {
        std::lock_guard guard(state.macros.lock);
        state.macros.slotAt(0) = mine[0];
        state.macros.slotAt(1) = mine[1];
        state.macros.macroCount = 2;
    }
    ASSERT_TRUE(saveMacroFile(state.macros, path("Macro_EN.dat")));
    const QByteArray before = readFile("Macro_EN.dat");
    state.shell.isEnglish = 1;
    EXPECT_FALSE(resetMacrosToDefault(state));
    EXPECT_EQ(state.macros.macroCount, 2);
    EXPECT_TRUE(sameBytes(state.macros.snapshot(1), mine[1]));
    EXPECT_EQ(readFile("Macro_EN.dat"), before);
}

} // namespace
} // namespace vux
