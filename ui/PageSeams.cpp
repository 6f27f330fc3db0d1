#include "ui/PageSeams.h"

namespace vux {

void openFunctionMenu(AppState&, QWidget*, const SkinLayout&, int) {}
void closeFunctionMenu(AppState&) {}
void serviceMenuCloseRequest(AppState&) {}

bool importProfile(AppState&, QWidget*) {
    return false;
}
void exportProfile(AppState&, QWidget*) {}
void factoryReset(AppState&, QWidget*) {}

} // namespace vux
