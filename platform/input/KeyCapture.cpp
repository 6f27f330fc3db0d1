/*
 * Picks a key's recorded virtual key: its first-level keysym if that maps, else its fixed code,
 * else a digit keysym from a later level used as the code itself, else its place on a US layout.
 */
#include "platform/input/KeyCapture.h"

#include "platform/input/VirtualKeys.h"

namespace vux {

uint8_t recordedVirtualKey(uint16_t linuxKey, std::span<const uint32_t> levelKeysyms) {
    if (!levelKeysyms.empty())
        if (const uint8_t vk = virtualKeyFromKeysym(levelKeysyms.front()))
            return vk;
    if (const uint8_t vk = virtualKeyFromLinuxKey(linuxKey))
        return vk;
    for (const uint32_t keysym : levelKeysyms.subspan(levelKeysyms.empty() ? 0 : 1))
        if (keysym >= '0' && keysym <= '9')
            return static_cast<uint8_t>(keysym);
    return virtualKeyAtUsPosition(linuxKey);
}

} // namespace vux
