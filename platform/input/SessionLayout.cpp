#include "platform/input/SessionLayout.h"

#include "platform/RegularFile.h"
#include "platform/desktop/DesktopBackends.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <string>

namespace vux {

namespace {

// Keyboard settings files are a few lines long.
constexpr int64_t kMaxSettingsFileBytes = int64_t(1) << 20;

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string_view unquote(std::string_view s) {
    s = trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

std::optional<LayoutNames> named(LayoutNames names) {
    if (names.layout.empty())
        return std::nullopt;
    return names;
}

// The keys under which one source keeps the four names.
struct NameKeys {
    std::string_view layout, model, variant, options;
};

// Reads the names from "key<separator>value" lines, quotes taken off; with a
// section ("[Layout]"), only from the lines of that section.
std::optional<LayoutNames> namesFromLines(std::string_view text, char separator,
                                          const NameKeys& keys, std::string_view section = {}) {
    LayoutNames names;
    bool inSection = section.empty();
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!section.empty() && line.starts_with('[')) {
            inSection = line == section;
            continue;
        }
        const auto at = line.find(separator);
        if (!inSection || at == std::string_view::npos)
            continue;
        const std::string_view key = trim(line.substr(0, at));
        std::string* field = key == keys.layout    ? &names.layout
                             : key == keys.model   ? &names.model
                             : key == keys.variant ? &names.variant
                             : key == keys.options ? &names.options
                                                   : nullptr;
        if (field != nullptr)
            *field = unquote(line.substr(at + 1));
    }
    return named(names);
}

std::optional<std::string> readTextFile(const QString& path) {
    QByteArray bytes;
    if (readRegularFile(path, bytes, kMaxSettingsFileBytes) != FileReadStatus::Ok)
        return std::nullopt;
    return bytes.toStdString();
}

std::optional<std::string> runText(const QString& program, const QStringList& args) {
    const auto text = desktop::runTool(program, args);
    if (!text)
        return std::nullopt;
    return text->toStdString();
}

} // namespace

std::optional<LayoutNames> layoutFromGnomeSources(std::string_view text) {
    LayoutNames names;
    std::string layouts, variants;
    bool first = true;
    // Each source is a pair of quoted strings: ('xkb', 'layout+variant').
    for (size_t open = text.find('('); open != std::string_view::npos;
         open = text.find('(', open + 1)) {
        const auto close = text.find(')', open);
        if (close == std::string_view::npos)
            break;
        const std::string_view pair = text.substr(open + 1, close - open - 1);
        const auto comma = pair.find(',');
        if (comma == std::string_view::npos || unquote(pair.substr(0, comma)) != "xkb")
            continue;
        const std::string_view id = unquote(pair.substr(comma + 1));
        if (id.empty())
            continue;
        const auto plus = id.find('+');
        layouts += (first ? "" : ",") + std::string(id.substr(0, plus));
        variants +=
            (first ? "" : ",") +
            (plus == std::string_view::npos ? std::string() : std::string(id.substr(plus + 1)));
        first = false;
    }
    names.layout = layouts;
    if (variants.find_first_not_of(',') != std::string::npos)
        names.variant = variants;
    return named(names);
}

std::optional<LayoutNames> layoutFromKxkbrc(std::string_view text) {
    return namesFromLines(text, '=', {"LayoutList", "Model", "VariantList", "Options"}, "[Layout]");
}

std::optional<LayoutNames> layoutFromLocalectl(std::string_view text) {
    return namesFromLines(text, ':', {"X11 Layout", "X11 Model", "X11 Variant", "X11 Options"});
}

std::optional<LayoutNames> layoutFromDefaultKeyboard(std::string_view text) {
    return namesFromLines(text, '=', {"XKBLAYOUT", "XKBMODEL", "XKBVARIANT", "XKBOPTIONS"});
}

LayoutNames sessionLayoutNames() {
    if (const auto text =
            runText(QStringLiteral("gsettings"),
                    {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.input-sources"),
                     QStringLiteral("sources")}))
        if (auto names = layoutFromGnomeSources(*text))
            return *names;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (const auto text = readTextFile(QDir(config).filePath(QStringLiteral("kxkbrc"))))
        if (auto names = layoutFromKxkbrc(*text))
            return *names;
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    if (auto names = named({"", env("XKB_DEFAULT_MODEL"), env("XKB_DEFAULT_LAYOUT"),
                            env("XKB_DEFAULT_VARIANT"), env("XKB_DEFAULT_OPTIONS")}))
        return *names;
    if (const auto text = runText(QStringLiteral("localectl"), {QStringLiteral("status")}))
        if (auto names = layoutFromLocalectl(*text))
            return *names;
    if (const auto text = readTextFile(QStringLiteral("/etc/default/keyboard")))
        if (auto names = layoutFromDefaultKeyboard(*text))
            return *names;
    return {"", "", "us", "", ""};
}

} // namespace vux
