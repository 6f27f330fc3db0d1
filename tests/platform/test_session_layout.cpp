// The readers of the session's keyboard-layout settings, for uinput sessions
// without an X server to ask.

#include "platform/input/SessionLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vux {
namespace {

using Reader = std::optional<LayoutNames> (*)(std::string_view);

// One reader applied to one sample text. An expected nullopt means the reader must find no layout.
struct Case {
    const char* what;
    Reader reader;
    std::string text;
    std::optional<LayoutNames> expected;
};

// GNOME input methods such as ibus are dropped, and "fr+azerty" splits into layout fr and variant
// azerty. Variants are joined by position, so us gets an empty slot: ",azerty". Only the [Layout]
// group of kxkbrc counts, and for localectl only the X11 lines are read.
const Case kCases[] = {
    {"gnome, two layouts and an input method", layoutFromGnomeSources,
     "[('xkb', 'us'), ('ibus', 'anthy'), ('xkb', 'fr+azerty')]",
     LayoutNames{"", "", "us,fr", ",azerty", ""}},
    {"gnome, one layout", layoutFromGnomeSources, "[('xkb', 'de')]",
     LayoutNames{"", "", "de", "", ""}},
    {"gnome, nothing set", layoutFromGnomeSources, "@a(ss) []", std::nullopt},
    {"gnome, cut short", layoutFromGnomeSources, "[('xkb', 'de'", std::nullopt},
    {"kxkbrc", layoutFromKxkbrc,
     "[Layout]\nDisplayNames=,\nLayoutList=de,ru\nModel=pc105\nOptions=grp:alt_shift_toggle\n"
     "Use=true\nVariantList=nodeadkeys,\n\n[Other]\nLayoutList=xx\n",
     LayoutNames{"", "pc105", "de,ru", "nodeadkeys,", "grp:alt_shift_toggle"}},
    {"kxkbrc without a layout list", layoutFromKxkbrc, "[Layout]\nUse=false\n", std::nullopt},
    {"kxkbrc, list in another group", layoutFromKxkbrc, "[Other]\nLayoutList=fr\n", std::nullopt},
    {"localectl", layoutFromLocalectl,
     "   System Locale: LANG=fr_FR.UTF-8\n       VC Keymap: fr\n      X11 Layout: fr\n"
     "       X11 Model: pc105\n     X11 Variant: azerty\n",
     LayoutNames{"", "pc105", "fr", "azerty", ""}},
    {"localectl, no X11 layout", layoutFromLocalectl, "   System Locale: LANG=C\n", std::nullopt},
    {"/etc/default/keyboard", layoutFromDefaultKeyboard,
     "# KEYBOARD CONFIGURATION FILE\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"de\"\nXKBVARIANT=\"\"\n"
     "XKBOPTIONS=\"\"\nBACKSPACE=\"guess\"\n",
     LayoutNames{"", "pc105", "de", "", ""}},
    {"/etc/default/keyboard, empty layout", layoutFromDefaultKeyboard, "XKBLAYOUT=\"\"\n",
     std::nullopt},
};

TEST(SessionLayout, ReadersOfEachSource) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.reader(c.text), c.expected);
    }
}

// This reads the real session of the machine running the test, so the only checks are that some
// layout is named and that it compiles.
TEST(SessionLayout, TheSessionAlwaysNamesALayoutThatCompiles) {
    const LayoutNames names = sessionLayoutNames();
    EXPECT_FALSE(names.layout.empty());
    EXPECT_NE(LayoutKeys::compile(names), nullptr) << names.layout;
}

} // namespace
} // namespace vux
