// The config.ini delivered beside the program: real, sane profiles on first start.
#include "platform/ini/IniFile.h"
#include "settings/FunctionCodes.h"
#include "settings/ProfileSettings.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "tests/settings/ProfileValues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vux {
namespace {

// QStringLiteral only accepts a string literal, so VUX_DELIVERED_CONFIG must expand to the file's
// path as one.
const QString kDelivered = QStringLiteral(VUX_DELIVERED_CONFIG);

// Every profile section is compared against this whole list, so a missing, extra or moved key
// fails. The order matches the one SaveIntoNewSectionWritesKeysInOrder expects from a save.
const QStringList kProfileKeys = {
    "K1",          "K2",         "K3",          "K4",           "K5",          "K6",
    "K7",          "K8",         "DPI_LEVEL",   "WHEEL_STATUS", "MACRO_MODE2", "DPI_SET1",
    "DPI_SET_EN1", "DPI_SET2",   "DPI_SET_EN2", "DPI_SET3",     "DPI_SET_EN3", "DPI_SET4",
    "DPI_SET_EN4", "LED_STATUS", "DPI_SPEED",   "WHEEL_SPEED",  "FIRE_TIME"};

// Six user sections and the factory sections. CfgReset_EN5 is the factory profile 5 that is taken
// when isEnglish is 1.
const QStringList kSections = {"Config1",   "Config2",   "Config3",     "Config4",
                               "Config5",   "Config6",   "CfgReset2",   "CfgReset3",
                               "CfgReset4", "CfgReset5", "CfgReset_EN5"};

// An unreadable file gives an empty string, which the line-ending test turns into a failure.
std::string fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// A fresh AppState per call means nothing from an earlier load can leak into the result. When
// factory is true and n is 5, isEnglish decides between CfgReset5 and CfgReset_EN5.
test::ProfileValues load(const QString& path, int n, bool factory, int isEnglish = 0) {
    AppState state;
    state.shell.isEnglish = isEnglish;
    loadProfile(state, path, n, factory);
    return test::valuesOf(state);
}

// The keys of a section in file order, read line by line.
QStringList keysOf(const std::string& bytes, const QString& section) {
    QStringList keys;
    bool inSection = false;
    // Splits only on CRLF, the form the file must use. Any header sets inSection, so keys under
    // other sections are ignored, and lines without '=' (such as blank ones) are skipped. For
    // example, "[Config1]\r\nK1=2\r\n[Config2]\r\nK2=3" gives {"K1"} for Config1.
    for (const QString& line : QString::fromStdString(bytes).split("\r\n")) {
        if (line.startsWith('[')) {
            inSection = line == "[" + section + "]";
        } else if (inSection && line.contains('=')) {
            keys << line.section('=', 0, 0);
        }
    }
    return keys;
}

TEST(DeliveredConfig, InitSelectsProfileOneInEnglish) {
    EXPECT_EQ(ini::readString(kDelivered, "Init", "CurConfig", 5), "1");
    EXPECT_EQ(ini::readString(kDelivered, "Init", "VER_SEL", 5), "1");
}

TEST(DeliveredConfig, FileIsCrLfUtf8WithoutBom) {
    const std::string bytes = fileBytes(kDelivered);
    ASSERT_FALSE(bytes.empty());
    // rfind with position 0 matches only at the very start, so nothing may come before the [Init]
    // header, not even a byte-order mark.
    EXPECT_NE(bytes.rfind("[Init]\r\n", 0), std::string::npos);
    // Each LF must follow a CR, and each CR must precede an LF. ASSERT ends the test at the first
    // bad byte, so one stray line ending is reported once.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
}

TEST(DeliveredConfig, EverySectionHoldsEveryKeyInSaveOrder) {
    const std::string bytes = fileBytes(kDelivered);
    for (const QString& section : kSections)
        EXPECT_EQ(keysOf(bytes, section), kProfileKeys) << section.toStdString();
}

// The values as the file holds them: loading a profile holds each value to
// its range, so only the raw text shows a value that left it.
TEST(DeliveredConfig, EveryProfileIsInRangeAndUsable) {
    struct Range {
        const char* key;
        int min;
        int max;
    };
    const Range ranges[] = {
        {"WHEEL_STATUS", 0, 1}, {"MACRO_MODE2", 0, 0}, {"DPI_LEVEL", 0, 3},   {"DPI_SET1", 0, 4},
        {"DPI_SET2", 0, 4},     {"DPI_SET3", 0, 4},    {"DPI_SET4", 0, 4},    {"DPI_SET_EN1", 0, 1},
        {"DPI_SET_EN2", 0, 1},  {"DPI_SET_EN3", 0, 1}, {"DPI_SET_EN4", 0, 1}, {"LED_STATUS", 0, 3},
        {"DPI_SPEED", 0, 9},    {"WHEEL_SPEED", 0, 9}, {"FIRE_TIME", 0, 300},
    };
    for (const QString& section : kSections) {
        SCOPED_TRACE(section.toStdString());
        // Besides returning the number, raw checks that the text is exactly how QString::number
        // prints what wtoi parsed from it. Any other spelling of a value fails here, even where
        // loading would accept it.
        const auto raw = [&](const QString& key) {
            const QString text = ini::readString(kDelivered, section, key, 10);
            EXPECT_EQ(QString::number(ini::wtoi(text)), text) << key.toStdString();
            return ini::wtoi(text);
        };
        for (const Range& r : ranges) {
            EXPECT_GE(raw(r.key), r.min) << r.key;
            EXPECT_LE(raw(r.key), r.max) << r.key;
        }
        bool leftClick = false;
        // Every code must be in the function table and nonzero, and at least one button per
        // section must be the left click.
        for (std::size_t i = 0; i < kButtonCount; ++i) {
            const int32_t code = raw("K" + QString::number(i + 1));
            EXPECT_TRUE(isInFunctionTable(code)) << "K" << i + 1;
            EXPECT_NE(code, 0) << "K" << i + 1;
            leftClick = leftClick || code == kLeftClickCode;
        }
        EXPECT_TRUE(leftClick);
        // DPI_LEVEL counts from 0 and the enable keys from 1. For example, DPI_LEVEL=2 checks
        // DPI_SET_EN3.
        EXPECT_EQ(raw("DPI_SET_EN" + QString::number(raw("DPI_LEVEL") + 1)), 1)
            << "the level in force is enabled";

        // The program reads each of them from its own section.
        AppState state;
        // "Config" is six characters and "CfgReset" eight, so mid(6) of "Config3" gives 3 and
        // mid(8) of "CfgReset4" gives 4. CfgReset_EN5 is reached only through factory profile 5
        // with isEnglish 1.
        state.shell.isEnglish = section == "CfgReset_EN5" ? 1 : 0;
        if (section.startsWith("Config"))
            loadProfile(state, kDelivered, section.mid(6).toInt(), false);
        else if (section == "CfgReset_EN5")
            loadProfile(state, kDelivered, 5, true);
        else
            loadProfile(state, kDelivered, section.mid(8).toInt(), true);
        // profileSection names the section actually read, so each listed section must be reachable
        // from some profile number, factory flag and language.
        EXPECT_EQ(state.shell.profileSection.get(), section);
    }
}

TEST(DeliveredConfig, UserProfilesStartAsTheFactoryOnes) {
    AppState factory;
    setFactoryProfile(factory);
    // macroMode is pinned to 0, the value the delivered sections hold, so the comparison does not
    // depend on what setFactoryProfile does with it.
    factory.profile.macroMode = 0;
    const test::ProfileValues factoryValues = test::valuesOf(factory);
    // Profiles 1 and 6 must equal the built-in factory profile. Profiles 2 to 5 must equal their
    // own factory section, so a later reset leaves them as delivered.
    EXPECT_EQ(load(kDelivered, 1, false), factoryValues);
    EXPECT_EQ(load(kDelivered, 6, false), factoryValues);
    for (int n = 2; n <= 5; ++n)
        EXPECT_EQ(load(kDelivered, n, false), load(kDelivered, n, true)) << n;
}

TEST(DeliveredConfig, FactoryProfilesAreDistinct) {
    // kSections has no CfgReset1, so user profile 1 takes that place. Index 5 is the English
    // profile 5, which gives six profiles and fifteen compared pairs.
    std::vector<test::ProfileValues> profiles{load(kDelivered, 1, false)};
    for (int n = 2; n <= 5; ++n)
        profiles.push_back(load(kDelivered, n, true));
    profiles.push_back(load(kDelivered, 5, true, 1));
    for (std::size_t a = 0; a < profiles.size(); ++a)
        for (std::size_t b = a + 1; b < profiles.size(); ++b)
            EXPECT_NE(profiles[a], profiles[b]) << a << " and " << b;
}

// Saving a delivered profile unchanged gives back the same bytes: the file is
// in exactly the form the program writes.
TEST(DeliveredConfig, SavingUnchangedProfilesChangesNoByte) {
    // The copy lives in a temporary folder, so the delivered file itself is never written.
    QTemporaryDir dir;
    const QString copy = dir.filePath("config.ini");
    ASSERT_TRUE(QFile::copy(kDelivered, copy));
    // All six profiles are saved into the same copy in turn, so a byte changed by any of them
    // shows in the single comparison at the end.
    for (int n = 1; n <= 6; ++n) {
        AppState state;
        loadProfile(state, copy, n, false);
        saveProfile(state, copy, n);
    }
    EXPECT_EQ(fileBytes(copy), fileBytes(kDelivered));
}

} // namespace
} // namespace vux
