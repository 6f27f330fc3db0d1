/*
 * Profile entry points with empty bodies: import always answers that no file was chosen.
 */
#include "ui/PageSeams.h"

namespace vux {

bool importProfile(AppState&, QWidget*) {
    return false;
}
void exportProfile(AppState&, QWidget*) {}
void factoryReset(AppState&, QWidget*) {}

} // namespace vux
