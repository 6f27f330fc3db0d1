/*
 * Checks how one profile section of an INI file is loaded and saved. Loading covers which section
 * a profile number, factory flag and language flag select, how each key is parsed and held to its
 * range, and how the derived DPI values follow. Saving covers rewriting only its own section in
 * fixed key order; the DPI level and the language are also read and written alone. The fixture
 * writes raw bytes to config.ini in a temporary folder and reads them back, so tests can compare
 * exact file contents. scribble fills every field before a load, so a field the load skips shows
 * up as a wrong value.
 */
#include "settings/ProfileStore.h"

#include "platform/ini/IniFile.h"
#include "settings/ProfileRanges.h"
#include "settings/ProfileSettings.h"
#include "state/AppState.h"
#include "tests/settings/ProfileValues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vux {
namespace {

using test::valuesOf;

class ProfileStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AppState state;
    QString path() const { return dir.filePath("config.ini"); }

    void put(const std::string& bytes) const {
        // Binary mode keeps the CRLF pairs exactly as given, and the temporary stream truncates
        // the file and closes it before the next statement.
        std::ofstream(QFile::encodeName(path()).constData(), std::ios::binary) << bytes;
    }
    std::string bytes() const {
        // Reads the whole file in binary mode, so line endings reach the comparison unchanged.
        std::ifstream in(QFile::encodeName(path()).constData(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Every field set to something a load must overwrite.
    void scribble() {
        // Every field is set to a marker value. A field that a load leaves alone keeps its marker
        // and breaks the comparison with the expected profile.
        for (std::size_t i = 0; i < kButtonCount; ++i)
            state.profile.keyFunc[i] = 99;
        state.profile.wheelStatus = 9;
        state.profile.macroMode = 9;
        state.profile.dpiLevel = 9;
        for (std::size_t j = 0; j < kDpiLevelCount; ++j) {
            state.profile.dpiSet[j] = 9;
            state.profile.dpiEnabled[j] = 9;
            state.derived.dpiInForce[j] = 9;
            state.derived.dpiArea[j] = 9;
        }
        state.profile.ledStatus = 9;
        state.profile.pointerSpeed = 9;
        state.profile.wheelSpeed = 9;
        state.profile.fireTime = 999;
    }
};

// Every key with values other than the factory ones. DPI_SET_EN2 is 0, but the level in force, 2,
// has DPI_SET_EN3=1, so it is not moved.
const char* const kFullSection =
    "K1=1\r\nK2=2\r\nK3=3\r\nK4=31\r\nK5=32\r\nK6=6\r\nK7=17\r\nK8=41\r\n"
    "DPI_LEVEL=2\r\nWHEEL_STATUS=1\r\nMACRO_MODE2=1\r\n"
    "DPI_SET1=0\r\nDPI_SET_EN1=1\r\nDPI_SET2=1\r\nDPI_SET_EN2=0\r\n"
    "DPI_SET3=3\r\nDPI_SET_EN3=1\r\nDPI_SET4=4\r\nDPI_SET_EN4=1\r\n"
    "LED_STATUS=3\r\nDPI_SPEED=9\r\nWHEEL_SPEED=5\r\nFIRE_TIME=300\r\n";

TEST_F(ProfileStoreTest, LoadsEveryKeyAndDerivedValue) {
    put(std::string("[Config2]\r\n") + kFullSection);
    scribble();
    loadProfile(state, path(), 2, false);
    test::ProfileValues expected;
    expected.keyFunc = {1, 2, 3, 31, 32, 6, 17, 41};
    expected.wheelStatus = 1;
    expected.macroMode = 1;
    expected.dpiLevel = 2;
    expected.dpiSet = {0, 1, 3, 4};
    expected.dpiEnabled = {1, 0, 1, 1};
    // After a load, dpiInForce equals dpiSet, and each area is 60 + 5 × level index + step: {60+0,
    // 65+1, 70+3, 75+4}.
    expected.dpiInForce = {0, 1, 3, 4};
    expected.dpiArea = {60, 66, 73, 79};
    expected.ledStatus = 3;
    expected.pointerSpeed = 9;
    expected.wheelSpeed = 5;
    expected.fireTime = 300;
    EXPECT_EQ(valuesOf(state), expected);
    EXPECT_EQ(state.shell.profileSection.get(), "Config2");
}

TEST_F(ProfileStoreTest, SectionWithoutKeysAndMissingFileLoadAsZeros) {
    test::ProfileValues zeros;
    // Even with every stored value 0, the areas are 60 + 5 × level index rather than 0.
    zeros.dpiArea = {60, 65, 70, 75};
    // [Config1] has no keys, and the K1 under [Config3] must not leak into it.
    put("[Config1]\r\n[Config3]\r\nK1=1\r\n");
    scribble();
    loadProfile(state, path(), 1, false);
    EXPECT_EQ(valuesOf(state), zeros);

    scribble();
    // A missing file loads the same zeros instead of keeping the scribbled values.
    loadProfile(state, dir.filePath("absent.ini"), 1, false);
    EXPECT_EQ(valuesOf(state), zeros);

    // Without "CurConfig" start-up asks for profile 0.
    scribble();
    loadProfile(state, path(), 0, false);
    EXPECT_EQ(valuesOf(state), zeros);
    // The section name comes straight from the number given, so 0 names Config0. profileNumberOf
    // is what maps such numbers to 1.
    EXPECT_EQ(state.shell.profileSection.get(), "Config0");
}

TEST_F(ProfileStoreTest, AnyNonzeroEnableFlagLoadsAsOneAndSavesAsOne) {
    // Each enable flag becomes 0 or 1 on load, so a save writes 1 whatever nonzero text the file
    // held.
    put("[Config1]\r\nDPI_SET_EN2=7\r\nDPI_SET_EN3=-1\r\nDPI_SET_EN4=256\r\n");
    loadProfile(state, path(), 1, false);
    EXPECT_EQ(state.profile.dpiEnabled[0], 0);
    EXPECT_EQ(state.profile.dpiEnabled[1], 1);
    EXPECT_EQ(state.profile.dpiEnabled[2], 1);
    EXPECT_EQ(state.profile.dpiEnabled[3], 1) << "256 is nonzero before it is stored";
    saveProfile(state, path(), 1);
    EXPECT_EQ(ini::readString(path(), "Config1", "DPI_SET_EN2", 10), "1");
    EXPECT_EQ(ini::readString(path(), "Config1", "DPI_SET_EN4", 10), "1");
}

TEST_F(ProfileStoreTest, AnyMacroModeOtherThanZeroLoadsAsHoldMode) {
    struct Case {
        const char* text;
        int32_t mode;
    };
    for (const Case& c :
         {Case{"0", 0}, Case{"1", 1}, Case{"2", 1}, Case{"-1", 1}, Case{"256", 1}, Case{"x", 0}}) {
        put(std::string("[Config1]\r\nMACRO_MODE2=") + c.text + "\r\n");
        loadProfile(state, path(), 1, false);
        EXPECT_EQ(state.profile.macroMode, c.mode) << c.text;
    }
}

// A hand-edited file: every value is held to its range where it is loaded,
// after it was cut to its read buffer; a code that names no function is the
// button's factory function.
TEST_F(ProfileStoreTest, ValuesAreHeldToTheirRanges) {
    // Member pointers let one loop check a different field in each case. Values above the range,
    // even after the text is cut, clamp to the maximum, and values below it clamp to the minimum.
    // FIRE_TIME=299 shows that a value inside the range is kept.
    const struct {
        const char* line;
        int32_t test::ProfileValues::*field;
        int32_t expected;
    } scalarCases[] = {
        {"WHEEL_STATUS=99999999999", &test::ProfileValues::wheelStatus, 1},
        {"WHEEL_STATUS=-1", &test::ProfileValues::wheelStatus, 0},
        {"MACRO_MODE2=7", &test::ProfileValues::macroMode, 1},
        {"DPI_LEVEL=7", &test::ProfileValues::dpiLevel, 3},
        {"DPI_LEVEL=-1234", &test::ProfileValues::dpiLevel, 0},
        {"FIRE_TIME=30000", &test::ProfileValues::fireTime, 300},
        {"FIRE_TIME=-40", &test::ProfileValues::fireTime, 0},
        {"FIRE_TIME=299", &test::ProfileValues::fireTime, 299},
    };
    for (const auto& c : scalarCases) {
        put(std::string("[Config1]\r\n") + c.line + "\r\n");
        scribble();
        loadProfile(state, path(), 1, false);
        EXPECT_EQ(valuesOf(state).*c.field, c.expected) << c.line;
    }
    const struct {
        const char* line;
        std::size_t index;
        int keyFunc;
    } buttonCases[] = {
        {"K1=12345", 0, 1}, // cut to 1234, no such code: the factory left click
        {"K2=7", 1, 2},     {"K3=20", 2, 3}, {"K6=-5", 5, 18}, {"K7=53", 6, 17},
        {"K8=52", 7, 52},   {"K4=0", 3, 0},  {"K5=27", 4, 27},
    };
    // Codes 52, 0 and 27 are kept, so each names a function. Codes 7, 20, -5 and 53 name none and
    // fall back to the factory codes 2, 3, 18 and 17 of their buttons.
    for (const auto& c : buttonCases) {
        put(std::string("[Config1]\r\n") + c.line + "\r\n");
        loadProfile(state, path(), 1, false);
        EXPECT_EQ(state.profile.keyFunc[c.index], c.keyFunc) << c.line;
    }
    // Every value here lies outside its range: DPI_SET 260 and 1234567890 become 4, -3 becomes 0,
    // LED 259 becomes 3, DPI_SPEED -1 becomes 0 and WHEEL_SPEED 512 becomes 9. Only DPI_SET4=3
    // stays as written.
    put("[Config1]\r\nDPI_SET1=260\r\nDPI_SET2=1234567890\r\nDPI_SET3=-3\r\nDPI_SET4=3\r\n"
        "LED_STATUS=259\r\nDPI_SPEED=-1\r\nWHEEL_SPEED=512\r\n");
    loadProfile(state, path(), 1, false);
    const std::array<int, kDpiLevelCount> steps{4, 4, 0, 3};
    for (std::size_t j = 0; j < kDpiLevelCount; ++j) {
        EXPECT_EQ(state.profile.dpiSet[j], steps[j]) << j;
        EXPECT_EQ(state.derived.dpiInForce[j], steps[j]) << j;
        // The area is checked through dpiAreaOf with the clamped step, so the derived values must
        // follow the held value, not the raw text.
        EXPECT_EQ(state.derived.dpiArea[j], dpiAreaOf(int(j), uint8_t(steps[j]))) << j;
    }
    EXPECT_EQ(state.profile.ledStatus, 3);
    EXPECT_EQ(state.profile.pointerSpeed, 0);
    EXPECT_EQ(state.profile.wheelSpeed, 9);
}

TEST_F(ProfileStoreTest, LoadTellsWhetherTheSectionHoldsTheProfile) {
    put("[Config1]\r\nK1=1\r\n[Config2]\r\nOTHER=1\r\n");
    // The result is true only when the section exists and holds a profile key. Config2 with only
    // OTHER gives false, as do a missing section and a missing file.
    EXPECT_TRUE(loadProfile(state, path(), 1, false));
    EXPECT_FALSE(loadProfile(state, path(), 2, false));
    EXPECT_FALSE(loadProfile(state, path(), 3, false));
    EXPECT_FALSE(loadProfile(state, dir.filePath("absent.ini"), 1, false));
}

TEST(ProfileNumber, CurConfigOutsideOneToFiveIsProfileOne) {
    for (const int32_t n : {1, 2, 5})
        EXPECT_EQ(profileNumberOf(n), n);
    // Includes the int32 extremes and a negative value. All of them give 1, while 1, 2 and 5 are
    // kept as they are.
    for (const int32_t n : {0, 6, 9999, -214, INT32_MIN, INT32_MAX})
        EXPECT_EQ(profileNumberOf(n), 1) << n;
}

TEST_F(ProfileStoreTest, NamesMatchRegardlessOfCase) {
    // Section names and keys match whatever their case.
    put("[config1]\r\nk1=31\r\ndpi_set1=3\r\nDpi_Set_En1=1\r\n");
    loadProfile(state, path(), 1, false);
    EXPECT_EQ(state.profile.keyFunc[0], 31);
    EXPECT_EQ(state.profile.dpiSet[0], 3);
    EXPECT_EQ(state.profile.dpiEnabled[0], 1);
}

TEST_F(ProfileStoreTest, FactorySections) {
    put("[Config5]\r\nK1=1\r\n[CfgReset5]\r\nK1=5\r\n[CfgReset_EN5]\r\nK1=45\r\n[CfgReset3]\r\nK1="
        "3\r\n");
    struct Case {
        int isEnglish;
        int profile;
        bool factory;
        const char* section;
        int k1;
    };
    // A factory profile 5 takes CfgReset_EN5 only when isEnglish is exactly 1; 0, 2 and -1 take
    // CfgReset5. Other factory profiles take CfgResetN whatever the flag, and a non-factory load
    // takes ConfigN.
    const Case cases[] = {
        {1, 5, true, "CfgReset_EN5", 45}, {0, 5, true, "CfgReset5", 5},
        {2, 5, true, "CfgReset5", 5},     {-1, 5, true, "CfgReset5", 5},
        {1, 3, true, "CfgReset3", 3},     {1, 5, false, "Config5", 1},
    };
    for (const Case& c : cases) {
        state.shell.isEnglish = c.isEnglish;
        loadProfile(state, path(), c.profile, c.factory);
        EXPECT_EQ(state.shell.profileSection.get(), c.section) << c.isEnglish << " " << c.profile;
        EXPECT_EQ(state.profile.keyFunc[0], c.k1) << c.section;
    }
}

TEST_F(ProfileStoreTest, SaveIntoNewSectionWritesKeysInOrder) {
    put("[Init]\r\nCurConfig=1\r\n");
    setFactoryProfile(state);
    state.profile.keyFunc[7] = -5;
    state.profile.dpiEnabled[2] = 0;
    state.profile.dpiSet[3] = 200;
    state.profile.macroMode = 1;
    saveProfile(state, path(), 6);
    // A new section is appended after the existing text with all keys in fixed order. Values are
    // written as held, unchecked, so K8=-5 and DPI_SET4=200 reach the file even though a load
    // would not keep them.
    EXPECT_EQ(bytes(), "[Init]\r\nCurConfig=1\r\n[Config6]\r\n"
                       "K1=1\r\nK2=2\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=18\r\nK7=17\r\nK8=-5\r\n"
                       "DPI_LEVEL=0\r\nWHEEL_STATUS=0\r\nMACRO_MODE2=1\r\n"
                       "DPI_SET1=1\r\nDPI_SET_EN1=1\r\nDPI_SET2=2\r\nDPI_SET_EN2=1\r\n"
                       "DPI_SET3=4\r\nDPI_SET_EN3=0\r\nDPI_SET4=200\r\nDPI_SET_EN4=1\r\n"
                       "LED_STATUS=0\r\nDPI_SPEED=4\r\nWHEEL_SPEED=2\r\nFIRE_TIME=50\r\n");
    EXPECT_EQ(state.shell.profileSection.get(), "Config6");
}

TEST_F(ProfileStoreTest, SaveReplacesInPlaceAndKeepsTheRest) {
    put("; my "
        "settings\r\n[Config1]\r\nFIRE_TIME=10\r\nK1=2\r\nCUSTOM=x\r\n\r\n[Config2]\r\nK1=9\r\n");
    setFactoryProfile(state);
    saveProfile(state, path(), 1);
    const std::string after = bytes();
    // Keys already in the section keep their place, with new values (FIRE_TIME stays first, then
    // K1), and the unknown CUSTOM key survives. Missing keys follow the section's last key.
    EXPECT_EQ(after.rfind(
                  "; my settings\r\n[Config1]\r\nFIRE_TIME=50\r\nK1=1\r\nCUSTOM=x\r\nK2=2\r\n", 0),
              0u)
        << after;
    // Appended keys go before the blank line, so the next section and the gap before it stay as
    // they were.
    EXPECT_NE(after.find("WHEEL_SPEED=2\r\n\r\n[Config2]\r\nK1=9\r\n"), std::string::npos) << after;
}

TEST_F(ProfileStoreTest, SaveThenLoadRoundTrips) {
    setFactoryProfile(state);
    state.profile.keyFunc[3] = 41;
    state.profile.dpiLevel = 3;
    state.profile.dpiSet[0] = 4;
    state.profile.ledStatus = 2;
    state.profile.fireTime = 120;
    saveProfile(state, path(), 4);
    // dpiArea and dpiInForce follow dpiSet after a load.
    state.derived.dpiInForce[0] = 4;
    state.derived.dpiArea[0] = dpiAreaOf(0, 4);
    const test::ProfileValues saved = valuesOf(state);
    AppState fresh;
    loadProfile(fresh, path(), 4, false);
    EXPECT_EQ(valuesOf(fresh), saved);
}

TEST_F(ProfileStoreTest, FailedSaveLeavesNothingHalfWritten) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("config.ini"));
    setFactoryProfile(state);
    saveProfile(state, path(), 1); // failure is silent
    // The save writes nothing, and the folder is left where the file would go.
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

// A level that is switched off is never the one in force: it moves to the
// first enabled level, and stays only when no level is enabled at all.
TEST_F(ProfileStoreTest, ALevelThatIsOffMovesToTheFirstEnabledOne) {
    const struct {
        const char* enabled; // DPI_SET_EN1..4
        int level;
        int expected;
    } cases[] = {
        {"1011", 1, 0}, {"0101", 2, 1}, {"0001", 0, 3}, {"1111", 2, 2}, {"0000", 2, 2},
    };
    for (const auto& c : cases) {
        std::string text = "[Config1]\r\nDPI_LEVEL=" + std::to_string(c.level) + "\r\n";
        for (int j = 0; j < 4; ++j)
            text += "DPI_SET_EN" + std::to_string(j + 1) + "=" + c.enabled[j] + "\r\n";
        put(text);
        loadProfile(state, path(), 1, false);
        EXPECT_EQ(state.profile.dpiLevel, c.expected) << c.enabled << " level " << c.level;
    }
}

TEST_F(ProfileStoreTest, SaveDpiLevelWritesOnlyThatKey) {
    put("[Config3]\r\nK1=1\r\nDPI_LEVEL=0\r\nFIRE_TIME=50\r\n");
    state.profile.dpiLevel = 2;
    state.profile.keyFunc[0] = 7;
    // saveDpiLevel takes only the level, so the K1 of 7 held in state cannot reach the file. The
    // other bytes stay exactly as they were.
    saveDpiLevel(path(), 3, state.profile.dpiLevel);
    EXPECT_EQ(bytes(), "[Config3]\r\nK1=1\r\nDPI_LEVEL=2\r\nFIRE_TIME=50\r\n");
    // Config6 does not exist yet, so this save creates it with the key.
    saveDpiLevel(path(), 6, state.profile.dpiLevel);
    EXPECT_EQ(ini::readString(path(), "Config6", "DPI_LEVEL", 5), "2");
}

TEST_F(ProfileStoreTest, ReadLanguage) {
    // The value is taken modulo 256: 257 gives 1 and 256 gives 0. 12345 is first cut to 1234,
    // giving 210. Lowercase names match, while non-numeric text, an empty file and a missing file
    // all give 0.
    const std::pair<const char*, int> cases[] = {
        {"[Init]\r\nVER_SEL=1\r\n", 1},   {"[Init]\r\nVER_SEL=0\r\n", 0},
        {"[Init]\r\nVER_SEL=257\r\n", 1}, {"[Init]\r\nVER_SEL=256\r\n", 0},
        {"[Init]\r\nVER_SEL=abc\r\n", 0}, {"[Init]\r\nVER_SEL=12345\r\n", 1234 % 256},
        {"[init]\r\nver_sel=2\r\n", 2},   {"", 0},
    };
    for (const auto& [file, expected] : cases) {
        put(file);
        EXPECT_EQ(readLanguage(path()), expected) << file;
    }
    EXPECT_EQ(readLanguage(dir.filePath("absent.ini")), 0);
}

} // namespace
} // namespace vux
