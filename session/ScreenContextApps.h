#pragma once
// The applications the screen read never reads or photographs: password managers (and on Linux
// keyrings and the desktop's authentication and passphrase prompts), virtual machines and remote
// desktops, and the one chat application whose window is read without a focused element. Ids
// are compared in lower case.

#include <QString>

namespace quillon::ScreenContext {

bool isPasswordManager(const QString& applicationId);
bool isVirtualOrRemote(const QString& applicationId);
// Its chat window exposes no focus, yet its title and chat column are worth reading.
bool isWindowOnlyApp(const QString& applicationId);

} // namespace quillon::ScreenContext
