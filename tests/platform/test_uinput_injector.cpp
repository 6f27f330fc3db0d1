// The uinput backend where /dev/uinput is writable (as in the virtual machine
// of scripts/kernel-test): the virtual device appears with its keys and
// buttons, what is injected comes out of its event node, a stopped macro
// leaves nothing down, and the kernel releases what a killed program held down.

#include "engine/MacroPlayer.h"
#include "platform/input/InputBackends.h"
#include "platform/input/KeyMap.h"
#include "platform/input/SessionLayout.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vux {
namespace {

constexpr const char* kDeviceName = "VUX_GMouse virtual input";

// The event node of the virtual device, opened for reading, or -1.
int openVirtualDevice() {
    DIR* dir = opendir("/dev/input");
    if (dir == nullptr)
        return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "event", 5) != 0)
            continue;
        const std::string path = std::string("/dev/input/") + entry->d_name;
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        char name[256] = {};
        if (ioctl(fd, EVIOCGNAME(sizeof name - 1), name) >= 0 &&
            std::strcmp(name, kDeviceName) == 0) {
            found = fd;
            break;
        }
        close(fd);
    }
    closedir(dir);
    return found;
}

// Key events read from fd until count arrived or the deadline passed.
std::vector<input_event> readKeyEvents(int fd, size_t count) {
    std::vector<input_event> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (events.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        input_event e{};
        while (read(fd, &e, sizeof e) == static_cast<ssize_t>(sizeof e))
            if (e.type == EV_KEY)
                events.push_back(e);
    }
    return events;
}

// The node appears once udev has made it; waits for it with a deadline. -1 if it did not.
int waitForVirtualDevice() {
    int fd = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((fd = openVirtualDevice()) < 0 && std::chrono::steady_clock::now() < deadline)
        poll(nullptr, 0, 20);
    return fd;
}

TEST(UinputInjector, InjectedKeysAndButtonsComeOutOfTheDevice) {
    if (access("/dev/uinput", W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is not writable here";
    auto injector = makeUinputInjector();
    ASSERT_NE(injector, nullptr);

    const int fd = waitForVirtualDevice();
    if (fd < 0)
        GTEST_SKIP() << "the virtual device's event node is not readable here";

    injector->keybdEvent(0x11, 0, 0);
    injector->keybdEvent(0x43, virtualKeyToScanCode(0x43), 0);
    injector->keybdEvent(0x43, virtualKeyToScanCode(0x43), kKeyEventKeyUp);
    injector->keybdEvent(0x11, 0, kKeyEventKeyUp);
    injector->mouseEvent(kMouseRightDown);
    injector->mouseEvent(kMouseRightUp);

    const auto events = readKeyEvents(fd, 6);
    close(fd);
    ASSERT_EQ(events.size(), 6u);
    const std::pair<int, int> expected[] = {{KEY_LEFTCTRL, 1}, {KEY_C, 1},     {KEY_C, 0},
                                            {KEY_LEFTCTRL, 0}, {BTN_RIGHT, 1}, {BTN_RIGHT, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(events[i].code, expected[i].first) << i;
        EXPECT_EQ(events[i].value, expected[i].second) << i;
    }
}

TEST(UinputInjector, LettersGoToTheKeysOfTheSessionLayout) {
    if (access("/dev/uinput", W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is not writable here";
    // Without an X server the layout comes from the session's settings; the
    // environment names it when no desktop setting does.
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    setenv("XKB_DEFAULT_LAYOUT", "fr", 1);
    const bool french = sessionLayoutNames().layout == "fr";
    auto injector = french ? makeUinputInjector() : nullptr;
    unsetenv("XKB_DEFAULT_LAYOUT");
    if (!savedDisplay.empty())
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (!french)
        GTEST_SKIP() << "the desktop names a layout of its own";
    ASSERT_NE(injector, nullptr);
    const int fd = waitForVirtualDevice();
    if (fd < 0)
        GTEST_SKIP() << "the virtual device's event node is not readable here";

    injector->keybdEvent(0x11, 0, 0);
    injector->keybdEvent('A', 0, 0); // on AZERTY, the key of Q
    injector->keybdEvent('A', 0, kKeyEventKeyUp);
    injector->keybdEvent(0x11, 0, kKeyEventKeyUp);
    const auto events = readKeyEvents(fd, 4);
    close(fd);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].code, KEY_Q);
    EXPECT_EQ(events[1].value, 1);
}

// Whether the device's own key state has code down.
bool isDown(const std::array<uint8_t, KEY_MAX / 8 + 1>& keys, int code) {
    return (keys[static_cast<size_t>(code / 8)] >> (code % 8)) & 1;
}

std::array<uint8_t, KEY_MAX / 8 + 1> keyState(int fd) {
    std::array<uint8_t, KEY_MAX / 8 + 1> keys{};
    ioctl(fd, EVIOCGKEY(sizeof keys), keys.data());
    return keys;
}

TEST(UinputInjector, AStoppedMacroLeavesNoKeyDownReleasingTheLastPressedFirst) {
    if (access("/dev/uinput", W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is not writable here";
    auto injector = makeUinputInjector();
    ASSERT_NE(injector, nullptr);
    // Two readers: asking for the key state drops the key events queued for
    // the asker, so the events go to one and the questions to the other.
    const int fd = waitForVirtualDevice();
    const int state = fd >= 0 ? openVirtualDevice() : -1;
    if (state < 0) {
        if (fd >= 0)
            close(fd);
        GTEST_SKIP() << "the virtual device's event node is not readable here";
    }

    // Ctrl, Tab typed, Shift, the left button, then a long wait that a stop
    // request (the second press of the mouse's button) cuts short.
    MacroSlot macro{};
    const std::pair<uint8_t, uint8_t> steps[] = {{0x11, kActionDown},
                                                 {0x09, kActionDown},
                                                 {0x09, kActionUp},
                                                 {0x10, kActionDown},
                                                 {kKeyMouseLeft, kActionDown},
                                                 {kKeyMouseLeft, kActionUp},
                                                 {0x10, kActionUp},
                                                 {0x11, kActionUp}};
    for (const auto& [key, action] : steps) {
        macro.events[macro.eventCount] = {key, action};
        macro.delays[macro.eventCount++] = 10;
    }
    macro.delays[4] = 60000;

    test::FakeClock clock;
    StopRequest stopRequest;
    std::array<uint8_t, KEY_MAX / 8 + 1> heldDuringWait{};
    clock.setHook([&](int sleep) {
        if (sleep == 4) {
            heldDuringWait = keyState(state);
            stopRequest = 1;
        }
    });
    playMacroSlot(macro, false, PlaybackContext{*injector, clock, stopRequest, {}});

    const auto afterStop = keyState(state);
    const auto events = readKeyEvents(fd, 8);
    close(state);
    close(fd);
    for (int code : {KEY_LEFTCTRL, KEY_LEFTSHIFT, BTN_LEFT})
        EXPECT_TRUE(isDown(heldDuringWait, code)) << code << " was not down during the wait";
    for (size_t byte = 0; byte < afterStop.size(); ++byte)
        EXPECT_EQ(afterStop[byte], 0) << "still down: a code from " << byte * 8;
    const std::pair<int, int> expected[] = {{KEY_LEFTCTRL, 1},  {KEY_TAB, 1},     {KEY_TAB, 0},
                                            {KEY_LEFTSHIFT, 1}, {BTN_LEFT, 1},    {BTN_LEFT, 0},
                                            {KEY_LEFTSHIFT, 0}, {KEY_LEFTCTRL, 0}};
    ASSERT_EQ(events.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(events[i].code, expected[i].first) << i;
        EXPECT_EQ(events[i].value, expected[i].second) << i;
    }
}

// The left button as the kernel's mouse multiplexer (/dev/input/mice, which
// outlives every mouse) last reported it: 1 down, 0 up, -1 nothing within the
// deadline. Packets are three bytes, bit 0 of the first the left button.
int leftButtonOfMice(int fd, int want) {
    int state = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        uint8_t packet[3];
        while (read(fd, packet, sizeof packet) == static_cast<ssize_t>(sizeof packet))
            state = packet[0] & 1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (state == want || left.count() <= 0)
            return state;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

TEST(UinputInjector, AKilledProgramLeavesNoKeyDown) {
    if (access("/dev/uinput", W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is not writable here";
    const int mice = open("/dev/input/mice", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (mice < 0)
        GTEST_SKIP() << "no /dev/input/mice here";
    // A child holds Ctrl and the left button down on its device, says so, and
    // is killed: the kernel destroys the device and releases what it held.
    // Its own event node dies with it, so the release is seen where it goes on:
    // in the multiplexer of all mice, which gets the button's release.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto injector = makeUinputInjector();
        if (!injector)
            _exit(1);
        injector->keybdEvent(0x11, 0, 0);
        injector->mouseEvent(kMouseLeftDown);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    const bool childReady = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    const int fd = childReady ? waitForVirtualDevice() : -1;
    // Held now, as the device itself says.
    std::array<uint8_t, KEY_MAX / 8 + 1> keys{};
    const bool keysRead = fd >= 0 && ioctl(fd, EVIOCGKEY(sizeof keys), keys.data()) >= 0;
    auto held = [&](int code) { return isDown(keys, code); };
    const int buttonBefore = leftButtonOfMice(mice, 1);

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const int buttonAfter = leftButtonOfMice(mice, 0);
    if (fd >= 0)
        close(fd);
    close(mice);
    ASSERT_TRUE(childReady);
    ASSERT_TRUE(keysRead);
    EXPECT_TRUE(held(KEY_LEFTCTRL));
    EXPECT_TRUE(held(BTN_LEFT));
    EXPECT_EQ(buttonBefore, 1);
    EXPECT_EQ(buttonAfter, 0);
}

TEST(UinputInjector, UnavailableDeviceGivesNoInjector) {
    if (access("/dev/uinput", W_OK) == 0)
        GTEST_SKIP() << "/dev/uinput is writable here";
    EXPECT_EQ(makeUinputInjector(), nullptr);
}

TEST(InputInjectorFactory, WithoutAnyBackendSaysSoInOneLineAndInjectsNothing) {
    if (access("/dev/uinput", W_OK) == 0)
        GTEST_SKIP() << "/dev/uinput is writable here";
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    auto injector = makeInputInjector();
    const std::string err = testing::internal::GetCapturedStderr();
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
    ASSERT_NE(injector, nullptr);
    EXPECT_NE(err.find("cannot synthesize input"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    injector->keybdEvent(0x41, 0x1E, 0);
    injector->mouseEvent(kMouseLeftDown);
}

} // namespace
} // namespace vux
