#pragma once
// Making the running program the user's handler of its own address scheme ("quillon://"), so a
// browser can hand the sign-in callback back, from wherever the program was started: a desktop
// entry in the user's applications folder runs this executable with the address, and the user's
// list of default applications names that entry for the scheme, as its default and first among
// the applications associated with it (the desktop's portal offers only those). The entry is
// written again when it names another executable (the program moved); nothing is written when
// all is in place.

#include <QByteArray>
#include <QString>

namespace quillon::platform {

enum class SchemeRegistration {
    alreadyDefault,
    registered,
    failed, // the entry or the list could not be written
};

// Registers `executable` (absolute) under the entry `desktopFile` ("quillon.desktop") as the
// default handler of `scheme`. Nothing happens on the simulated desktop.
SchemeRegistration registerSchemeHandler(const QString& scheme, const QString& desktopFile,
                                         const QString& executable);

// The entry's text for the executable.
QByteArray schemeHandlerEntry(const QString& scheme, const QString& executable);
// The default-applications list with `entry` the default for `type` and first among the
// applications associated with it, every other line kept.
QByteArray withSchemeHandler(const QByteArray& list, const QString& type, const QString& entry);

} // namespace quillon::platform
