/*
 * Passes the simulated and Qt clipboard classes to selectFacility for the general pasteboard;
 * named ones are simulated on every desktop.
 */
#include "platform/Pasteboard.h"

#include "platform/linux/QtClipboardPasteboard.h"
#include "platform/sim/SimPasteboard.h"

namespace quillon::platform {

Pasteboard& generalPasteboard()
{
    return selectFacility<Pasteboard, sim::SimPasteboard, QtClipboardPasteboard>();
}

std::unique_ptr<Pasteboard> makeNamedPasteboard(const QString& name)
{
    return std::make_unique<sim::SimPasteboard>(name);
}

} // namespace quillon::platform
