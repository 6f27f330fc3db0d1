// The road of a button press inside the program: a report on the virtual
// mouse's socket, the real reader, the mailbox and the real executor, with a
// recording injector. Runs under ThreadSanitizer too.

#include "device/Discovery.h"
#include "device/EventReader.h"
#include "engine/Executor.h"
#include "platform/SteadyClock.h"
#include "platform/hid/VirtualMouseBackend.h"
#include "platform/hid/VirtualMouseServer.h"
#include "settings/FunctionCodes.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "tests/engine/RecordingInjector.h"
#include "tools/virtual-mouse/VirtualMouseDescriptor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vux {
namespace {

using namespace std::chrono_literals;

// Button numbers are 1-based; keyFunc and buttonHwCode are indexed by button minus 1.
constexpr int kComboButton = 4; // press code 245
constexpr int kMacroButton = 5; // press code 244

// The press code is 240 plus the button's hardware code, so button 4 reads entry 3 of
// buttonHwCode.
uint8_t pressCodeOf(int button) {
    return static_cast<uint8_t>(240 + buttonHwCode[static_cast<std::size_t>(button - 1)]);
}

class PressToAction : public ::testing::Test {
protected:
    // folder is declared before mouse and backend, so its path already exists when they are built
    // from it; both use that same folder, which is what joins the backend to the server.
    PressToAction()
        : mouse({DeviceLink::vendorId, DeviceLink::productId,
                 tools::virtualMouseReportDescriptor({})},
                folder.path()),
          backend(folder.path()) {
        state.platform.hid = &backend;
        state.platform.clock = &clock;
        state.platform.injector = &injector;
        // Function code 31 turns button 4 into a key combination whose first injection is a press
        // of 0x11, and 41 turns button 5 into a player of macro entry 0.
        state.derived.applied.settings.keyFunc[kComboButton - 1] = 31;
        state.derived.applied.settings.keyFunc[kMacroButton - 1] = 41;
        // With a count of 1, entry 0 counts as a defined macro.
        state.macros.macroCount = 1;
    }

    // The server must be plugged in and serving before discoverDevice looks for it; the reader and
    // executor start only once a device is found.
    void SetUp() override {
        ASSERT_TRUE(mouse.plug());
        serving = std::jthread([this](std::stop_token stop) {
            mouse.serve(
                -1, [](const std::string&) { return true; }, [](std::span<const uint8_t>) {}, stop);
        });
        ASSERT_EQ(discoverDevice(state), 1);
        reader = std::jthread([this](std::stop_token stop) { readerLoop(state, stop); });
        executor = std::jthread([this](std::stop_token stop) { executorLoop(state, stop); });
    }

    // The executor and reader stop before the server, so the reader does not outlive the socket it
    // reads; the unplug comes last.
    void TearDown() override {
        executor.request_stop();
        reader.request_stop();
        executor.join();
        reader.join();
        serving.request_stop();
        serving.join();
        mouse.unplug();
    }

    // Locks because the executor thread may be copying the entry meanwhile; every event gets the
    // same delay, and repetition is switched on.
    void setMacro(std::initializer_list<MacroEvent> events, uint16_t delay, uint16_t repeatCount) {
        std::lock_guard lock(state.macros.lock);
        MacroSlot& m = state.macros.entries[0];
        m = MacroSlot{};
        m.name[0] = u'M';
        m.repeatEnabled = 1;
        m.repeatCount = repeatCount;
        for (const MacroEvent& e : events) {
            m.delays[m.eventCount] = delay;
            m.events[m.eventCount++] = e;
        }
    }

    // Byte 0 is the report id 6 and byte 1 the press code; a code of 0 means no button is down,
    // which the reader takes as the release.
    void send(uint8_t code) {
        std::vector<uint8_t> report(9, 0);
        report[0] = 6;
        report[1] = code;
        mouse.sendInput(report);
    }
    void press(int button) { send(pressCodeOf(button)); }
    void release() { send(0); }

    // Real-time waits with a deadline, for state that another thread changes.
    template <class Pred>
    static bool waitUntil(Pred pred, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(100us);
        }
        return true;
    }
    bool mailboxEmpty() const {
        return state.mailbox.eventPending.load(std::memory_order_acquire) == 0;
    }

    QTemporaryDir folder;
    hid::virt::VirtualMouseServer mouse;
    hid::VirtualMouseBackend backend;
    AppState state;
    SteadyClock clock;
    test::RecordingInjector injector;
    std::jthread serving, reader, executor;
};

// The combination sends four injections, the first a press of 0x11 with scan code 0.
TEST_F(PressToAction, PressOfAKeyCombinationButtonIsCarriedOut) {
    press(kComboButton);
    release();
    ASSERT_TRUE(injector.waitForCount(4));
    ASSERT_TRUE(waitUntil([&] { return mailboxEmpty(); }));
    EXPECT_EQ(injector.events().front(), test::Injected::key(0x11, 0, 0));
}

// 150 ms delays and 1000 repetitions: at most the first press of A, perhaps its release, and a
// release of what is still held.
TEST_F(PressToAction, SecondPressStopsTheMacroAfterTheDelayOfItsEvent) {
    setMacro({{0x41, kActionDown}, {0x41, kActionUp}}, 150, 1000);
    press(kMacroButton);
    release();
    ASSERT_TRUE(injector.waitForCount(1));
    press(kMacroButton);
    release();
    ASSERT_TRUE(waitUntil([&] { return mailboxEmpty(); }));
    EXPECT_LE(injector.events().size(), 3u);
}

TEST_F(PressToAction, ReleaseStopsTheMacroInHoldMode) {
    state.derived.applied.settings.macroMode = 1;
    setMacro({{0x41, kActionDown}, {0x41, kActionUp}}, 150, 1);
    press(kMacroButton);
    ASSERT_TRUE(injector.waitForCount(1));
    release();
    ASSERT_TRUE(waitUntil([&] { return mailboxEmpty(); }));
    EXPECT_LE(injector.events().size(), 3u);
}

TEST_F(PressToAction, ReleaseAfterAnEndedActionDoesNotCutTheNextMacroInHoldMode) {
    state.derived.applied.settings.macroMode = 1;
    setMacro({{0x41, kActionDown}, {0x41, kActionUp}}, 5, 3);
    press(kComboButton);
    ASSERT_TRUE(injector.waitForCount(4));
    ASSERT_TRUE(waitUntil([&] { return mailboxEmpty(); }));
    // The release of the key-combination button comes when nothing plays.
    release();
    // A release with nothing playing still leaves stopRequest at 1, which the next playback must
    // not take as its own stop.
    ASSERT_TRUE(waitUntil([&] { return state.mailbox.stopRequest.load() == 1; }));
    press(kMacroButton);
    // Hold mode repeats until the release; the full first repetitions show
    // that the old stop request did not end the playback after one event.
    ASSERT_TRUE(injector.waitForCount(4 + 6));
    release();
    ASSERT_TRUE(waitUntil([&] { return mailboxEmpty(); }));
}

// A hand-edited MACRO_MODE2=2 is hold mode: the release stops the macro, and
// the key it held is let go.
TEST_F(PressToAction, AnOddMacroModeFromTheFileIsHoldMode) {
    const QString config = folder.path() + QStringLiteral("/config.ini");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Config1]\r\nK4=31\r\nK5=41\r\nMACRO_MODE2=2\r\n");
    file.close();
    loadProfile(state, config, 1, false);
    // The file's mode 2 is loaded as macroMode 1.
    ASSERT_EQ(state.profile.macroMode, 1);
    state.derived.applied.settings = state.profile; // as an apply leaves it
    setMacro({{0x41, kActionDown}, {0x41, kActionUp}}, 150, 1);
    press(kMacroButton);
    ASSERT_TRUE(injector.waitForCount(1));
    release();
    ASSERT_TRUE(waitUntil([&] { return mailboxEmpty(); }));
    const auto events = injector.events();
    ASSERT_LE(events.size(), 3u);
    // The stop lets go of the A the macro was holding, scan code 0x1E.
    EXPECT_EQ(events.back(), test::Injected::key(0x41, 0x1E, kKeyEventKeyUp));
}

} // namespace
} // namespace vux
