// virtual-mouse: plays the TESK mouse on a socket the program finds like the
// real mouse, so the program runs without the hardware; with --uhid it is a
// HID device of the kernel instead (one node, or with --uhid-split one node
// per collection, as a composite USB mouse), a hidraw device to any program. Commands on standard
// input, one per line: press N, release N, click N, raw HEX..., unplug, plug,
// quit. Every feature report received is written as one line "feature 07 10 …".

#include "platform/hid/UhidMouse.h"
#include "platform/hid/VirtualMouseServer.h"
#include "tools/virtual-mouse/VirtualMouseDescriptor.h"
#include "tools/virtual-mouse/VirtualMouseFirmware.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

using namespace vux;

namespace {

constexpr uint16_t kVendorId = 0x18F8;
constexpr uint16_t kProductId = 0x0F99;

// Defaults match those of VirtualMouseShape: 9-byte input and feature reports, both vendor
// channels, and the socket transport. --uhid and --uhid-split choose one kernel node or one node
// per collection.
struct Options {
    int inputLength = 9;
    int featureLength = 9;
    bool withRead = true;
    bool withWrite = true;
    const char* logPath = nullptr;
    enum class Transport { Socket, Uhid, UhidSplit } transport = Transport::Socket;
};

// Prints the usage and exits with status 2, so every parse error ends here and callers need no
// error path.
[[noreturn]] void usage(const char* program) {
    std::fprintf(
        stderr,
        "usage: %s [--input-length N] [--feature-length N] [--omit read|write] [--log FILE]\n"
        "          [--uhid | --uhid-split]\n"
        "commands on stdin: press N | release N | click N | raw HEX... | unplug | plug | quit\n",
        program);
    std::exit(2);
}

// Accepts only a decimal number from 0 to 4000 with nothing after it. For example, "12x" leaves
// end on 'x', and "-1" is below range, so both end in usage.
int lengthArg(const char* text, const char* program) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 4000)
        usage(program);
    return static_cast<int>(v);
}

// --uhid and --uhid-split take no value, and every other flag consumes the next argument. A flag
// without its value, an unknown flag, or --omit with anything but read or write therefore ends in
// usage. A later flag overrides an earlier one, so "--uhid --uhid-split" gives UhidSplit.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--uhid" || a == "--uhid-split") {
            o.transport = a == "--uhid" ? Options::Transport::Uhid : Options::Transport::UhidSplit;
            continue;
        }
        if (i + 1 >= argc)
            usage(argv[0]);
        const char* value = argv[++i];
        if (a == "--input-length")
            o.inputLength = lengthArg(value, argv[0]);
        else if (a == "--feature-length")
            o.featureLength = lengthArg(value, argv[0]);
        else if (a == "--omit" && std::strcmp(value, "read") == 0)
            o.withRead = false;
        else if (a == "--omit" && std::strcmp(value, "write") == 0)
            o.withWrite = false;
        else if (a == "--log")
            o.logPath = value;
        else
            usage(argv[0]);
    }
    return o;
}

// The brace order must follow VirtualMouseShape's field order: inputLength, featureLength,
// withRead, withWrite.
tools::VirtualMouseShape shapeOf(const Options& o) {
    return {o.inputLength, o.featureLength, o.withRead, o.withWrite};
}

// The socket transport is given all collections joined into one descriptor, under the vendor and
// product IDs above.
hid::virt::Description describe(const Options& o) {
    return {kVendorId, kProductId, tools::virtualMouseReportDescriptor(shapeOf(o))};
}

// As the kernel's device: one descriptor, or one per collection, the input
// reports on the node of the read channel.
std::unique_ptr<hid::UhidMouse> uhidMouse(const Options& o) {
    const tools::VirtualMouseShape shape = shapeOf(o);
    if (o.transport == Options::Transport::Uhid)
        return std::make_unique<hid::UhidMouse>(
            kVendorId, kProductId,
            std::vector<std::vector<uint8_t>>{tools::virtualMouseReportDescriptor(shape)}, 0);
    // Split collections come in the order mouse, read, write, so the read channel is index 1 when
    // present. Without it, size_t(-1) names no collection.
    const std::size_t readIndex = o.withRead ? 1 : std::size_t(-1);
    return std::make_unique<hid::UhidMouse>(
        kVendorId, kProductId, tools::virtualMouseCollectionDescriptors(shape), readIndex);
}

// Appends each byte as a space and two lowercase hex digits; hex holds those three characters plus
// the terminator. For example, {0x07, 0x10} gives "feature 07 10".
std::string hexLine(const char* word, std::span<const uint8_t> bytes) {
    std::string line = word;
    char hex[4];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        line += hex;
    }
    return line;
}

// Flushes after each line, so a process reading the pipe sees "ready" or a feature line at once.
void say(std::FILE* out, const std::string& line) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    // Lines go to stdout unless --log names a file, which is opened for appending; failing to open
    // it ends the program with status 1.
    std::FILE* log = stdout;
    if (options.logPath && !(log = std::fopen(options.logPath, "a"))) {
        std::perror(options.logPath);
        return 1;
    }

    // The one transport in use: the socket, or the kernel's uhid devices.
    hid::virt::VirtualMouseServer server(describe(options));
    // Stays null for the socket transport; each lambda below tests it to choose the transport.
    std::unique_ptr<hid::UhidMouse> kernelMouse;
    if (options.transport != Options::Transport::Socket)
        kernelMouse = uhidMouse(options);
    auto sendInput = [&](std::span<const uint8_t> report) {
        kernelMouse ? kernelMouse->sendInput(report) : server.sendInput(report);
    };
    // On success it lists the kernel's hidraw nodes (uhid only) and then says "ready". A failure
    // at startup ends the program, while a failed "plug" command only prints the error.
    auto plug = [&] {
        QString error;
        if (kernelMouse ? kernelMouse->plug(&error) : server.plug()) {
            if (kernelMouse)
                for (const QString& node : kernelMouse->hidrawNodes())
                    say(stdout, "hidraw " + node.toStdString());
            say(stdout, "ready");
            return true;
        }
        if (kernelMouse)
            std::fprintf(stderr, "virtual-mouse: %s\n", qPrintable(error));
        else
            std::fprintf(stderr, "virtual-mouse: cannot create its socket in the runtime folder\n");
        return false;
    };
    auto unplug = [&] { kernelMouse ? kernelMouse->unplug() : server.unplug(); };

    // The firmware's input reports go through sendInput, so they reach whichever transport is
    // active. They use the same input length as the descriptor.
    tools::VirtualMouseFirmware firmware(
        options.inputLength, [&](const std::vector<uint8_t>& report) { sendInput(report); });
    if (!plug())
        return 1;

    // Returns false only for quit. If press, release or click lack a readable number, the line
    // falls through to the unknown-command message. Click presses and releases at once.
    auto onLine = [&](const std::string& line) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        int button = 0;
        if (command == "press" && in >> button) {
            firmware.press(button);
        } else if (command == "release" && in >> button) {
            firmware.release(button);
        } else if (command == "click" && in >> button) {
            firmware.press(button);
            firmware.release(button);
        } else if (command == "raw") {
            // Bypasses the firmware: each word is read as hex and the bytes go out as written, so
            // "raw 06 f0" sends two bytes.
            std::vector<uint8_t> report;
            std::string word;
            while (in >> word)
                report.push_back(static_cast<uint8_t>(std::strtoul(word.c_str(), nullptr, 16)));
            sendInput(report);
        } else if (command == "unplug") {
            unplug();
        } else if (command == "plug") {
            plug();
        } else if (command == "quit") {
            return false;
        } else if (!command.empty()) {
            std::fprintf(stderr, "virtual-mouse: unknown command: %s\n", line.c_str());
        }
        return true;
    };
    // Logs every feature report before the firmware sees it, including reports the firmware
    // ignores.
    auto onFeature = [&](std::span<const uint8_t> report) {
        say(log, hexLine("feature", report));
        firmware.featureReport(report);
    };
    if (kernelMouse)
        kernelMouse->serve(0, onLine, onFeature);
    else
        server.serve(0, onLine, onFeature);
    // Once serving returns, the device is unplugged and a log file is closed.
    unplug();
    if (log != stdout)
        std::fclose(log);
    return 0;
}
