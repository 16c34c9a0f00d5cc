#pragma once
// The update engine's own windows on Linux: small message boxes for a check that found nothing,
// the error of a check the user started, an update that only tells, and the package command.

#include "support/UpdateEngine.h"

#include <memory>

namespace quillon::ui {

std::unique_ptr<support::StandardUpdateDriver> messageBoxUpdateDriver();
void showPackageCommand(const QString& command);

} // namespace quillon::ui
