#pragma once
// The Qt core application a test fixture needs for QProcess, timers and
// sockets: a member declared before those that use it.

#include <QCoreApplication>

namespace vux::test {

struct CoreApp {
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
};

} // namespace vux::test
