#pragma once
// The keyboard layout of a session without an X server to ask: from the
// desktop's own setting, else the system's. The readers of each source's text
// are separate so they can be tested and fuzzed on their own.

#include "platform/input/LayoutKeys.h"

#include <optional>
#include <string_view>

namespace vux {

// `gsettings get org.gnome.desktop.input-sources sources`, e.g.
// "[('xkb', 'us'), ('xkb', 'fr+azerty')]"; sources other than xkb are left out.
std::optional<LayoutNames> layoutFromGnomeSources(std::string_view text);

// KDE's kxkbrc: LayoutList, VariantList, Model and Options of [Layout].
std::optional<LayoutNames> layoutFromKxkbrc(std::string_view text);

// `localectl status`: the "X11 Layout", "X11 Model", "X11 Variant" and "X11 Options" lines.
std::optional<LayoutNames> layoutFromLocalectl(std::string_view text);

// /etc/default/keyboard: XKBLAYOUT, XKBMODEL, XKBVARIANT, XKBOPTIONS.
std::optional<LayoutNames> layoutFromDefaultKeyboard(std::string_view text);

// The first that names a layout: GNOME's input sources, KDE's kxkbrc,
// XKB_DEFAULT_LAYOUT (with XKB_DEFAULT_VARIANT, _MODEL, _OPTIONS), localectl,
// /etc/default/keyboard; else the US layout.
LayoutNames sessionLayoutNames();

} // namespace vux
