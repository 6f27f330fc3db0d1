#pragma once
// The commands of the command line, carried out by the running copy (its
// window shows the change) or, with no copy running, by the started process on
// config.ini and the mouse directly. They take the window's own paths: the
// profile tab and Apply, the import and export of the profile files.

#include "app/CommandLine.h"

namespace vux {

struct AppState;
struct SkinLayout;

enum class CommandSite {
    RunningCopy,   // the program's own state, its window and its mouse
    NoRunningCopy, // config.ini's profile in force; the mouse looked for when needed
};

// Carries out request on state. names gives the functions' and light modes'
// names in the interface language (the main and DPI/light page layouts).
CommandOutcome carryOut(AppState& state, const CommandRequest& request, CommandSite site,
                        const SkinLayout& names);

// The lines (or JSON object) of --status for the profile in force.
QString statusReport(const AppState& state, const SkinLayout& names, bool json);

} // namespace vux
