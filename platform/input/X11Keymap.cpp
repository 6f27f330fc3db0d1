/*
 * Keeps its own xcb connection with XKB events selected, and rebuilds the server's keymap as a
 * LayoutKeys only after a change. connect selects new-keyboard and map events for the core
 * keyboard, then calls update; stale_ starts true, so that first update compiles the layout. Each
 * later update reads the group, drains queued events and recompiles when an XKB event arrived or
 * invalidate was called.
 */
#include "platform/input/X11Keymap.h"

#include <xcb/xcb.h>
// xcb's XKB header names a member "explicit", a C++ keyword.
#define explicit xcb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>

namespace vux {

namespace {

constexpr uint16_t kWatchedEvents =
    XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
constexpr uint16_t kWatchedMapParts =
    XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
    XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
    XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;

} // namespace

std::unique_ptr<X11Keymap> X11Keymap::connect() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        return nullptr;
    // xcb_connect returns an error-flagged connection rather than null, so each failure path below
    // must still disconnect it.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    uint8_t eventBase = 0;
    if (xcb_connection_has_error(connection) != 0 ||
        !xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // Errors from this request are dropped, not waited for.
    const xcb_xkb_select_events_details_t details{};
    xcb_discard_reply(connection,
                      xcb_xkb_select_events_aux_checked(
                          connection, static_cast<xcb_xkb_device_spec_t>(device), kWatchedEvents, 0,
                          kWatchedEvents, kWatchedMapParts, kWatchedMapParts, &details)
                          .sequence);
    // The constructor is private, so make_unique cannot reach it.
    auto keymap = std::unique_ptr<X11Keymap>(new X11Keymap(connection, device, eventBase));
    keymap->update();
    return keymap;
}

X11Keymap::X11Keymap(xcb_connection_t* connection, int32_t device, uint8_t eventBase)
    : connection_(connection), device_(device), eventBase_(eventBase) {}

X11Keymap::~X11Keymap() {
    layout_.reset();
    xcb_disconnect(connection_);
}

void X11Keymap::update() {
    if (xcb_connection_has_error(connection_) != 0)
        return;
    // The reply comes after every event the server sent before it, so the
    // events polled below include all changes made before this call.
    xcb_xkb_get_state_reply_t* state = xcb_xkb_get_state_reply(
        connection_, xcb_xkb_get_state(connection_, static_cast<xcb_xkb_device_spec_t>(device_)),
        nullptr);
    if (state != nullptr) {
        // The server's group may exceed the layout count; group() gives 0 then.
        group_ = state->group;
        std::free(state);
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // All XKB events share the extension's one base code; the mask clears the bit set on
        // events sent through SendEvent.
        if ((event->response_type & 0x7F) == eventBase_)
            stale_ = true;
        std::free(event);
    }
    if (!stale_)
        return;
    // Cleared before compiling: if compiling fails, the old layout stays until the next XKB event
    // or invalidate.
    stale_ = false;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context == nullptr)
        return;
    if (xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context, connection_, device_,
                                                            XKB_KEYMAP_COMPILE_NO_FLAGS)) {
        layout_ = std::make_unique<LayoutKeys>(keymap);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
}

} // namespace vux
