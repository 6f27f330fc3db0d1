// Feeds arbitrary bytes to the readers of the session's keyboard-layout
// settings (GNOME input sources, kxkbrc, localectl, /etc/default/keyboard):
// none may read out of bounds, and a layout they name is never empty.
#include "platform/input/SessionLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto reader : {vux::layoutFromGnomeSources, vux::layoutFromKxkbrc,
                        vux::layoutFromLocalectl, vux::layoutFromDefaultKeyboard})
        if (const auto names = reader(text); names && names->layout.empty())
            std::abort();
    return 0;
}
