#pragma once
// The QApplication of a widget test: one per test program, made on first use
// and destroyed when the tests end, before the program's exit handlers run
// (Qt's input devices must not outlive it into static destruction).

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace vux::test {

inline QApplication& widgetApp() {
    struct Environment : ::testing::Environment {
        std::unique_ptr<QApplication> app;
        void TearDown() override { app.reset(); }
    };
    static int argc = 1;
    static char name[] = "test_ui_widgets";
    static char* argv[] = {name, nullptr};
    static Environment* environment = [] {
        auto* e = new Environment;
        ::testing::AddGlobalTestEnvironment(e); // gtest owns it
        e->app = std::make_unique<QApplication>(argc, argv);
        return e;
    }();
    return *environment->app;
}

} // namespace vux::test
