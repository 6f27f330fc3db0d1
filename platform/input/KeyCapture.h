#pragma once
// Every key the user types, taken away from all other programs while a macro
// is recorded. Each key arrives on the thread that started the capture as a
// keyboard message: down, up, system down or system up (the kinds of
// macros/MacroRecorder.h), with its virtual-key code; modifiers arrive as
// their left and right codes 160..165.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vux {

class KeyCapture {
public:
    using Sink = std::function<void(int32_t kind, uint8_t virtualKey)>;

    virtual ~KeyCapture() = default;
    // Starts taking keys; false when the system refused (then nothing is taken).
    virtual bool start(Sink sink) = 0;
    // Gives the keyboard back; harmless when not started.
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

// Keyboard message kinds as a capture delivers them.
inline constexpr int32_t kCapturedKeyDown = 0x100;
inline constexpr int32_t kCapturedKeyUp = 0x101;
inline constexpr int32_t kCapturedSysKeyDown = 0x104; // with Alt held, Alt itself, or F10
inline constexpr int32_t kCapturedSysKeyUp = 0x105;

class LayoutKeys;

// The virtual key a key (Linux key code) records as on a layout (LayoutKeys::
// virtualKeyOf), so that it plays back as the same key on that layout; without
// a layout, its fixed code or the code of its place on a US layout. 0 for a
// key that is none of these.
uint8_t recordedVirtualKey(uint16_t linuxKey, const LayoutKeys* layout, uint32_t group);

// The keyboard layout in force, as the recorder and the key names need it,
// followed when the user switches it.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The virtual key a key (Linux key code) records as.
    virtual uint8_t recordedVirtualKey(uint16_t linuxKey) = 0;
    // What the key of a placed virtual key types without modifiers (UTF-8);
    // empty when the layout has no key for it or the key types no character.
    virtual std::string typedText(uint8_t vk) = 0;
};

// The session's layout (the X server's, else the one the session names).
std::unique_ptr<KeyboardLayout> makeSessionKeyboardLayout();

// An active grab of the X keyboard on the root window, on a connection of its
// own; nullptr without an X server. The X server gives the keyboard back when
// the grab is released or the program ends, however it ends.
std::unique_ptr<KeyCapture> makeX11KeyCapture();

} // namespace vux
