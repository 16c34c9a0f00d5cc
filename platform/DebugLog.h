#pragma once
// The debug log: rare failures (a sound server that stopped answering, a keychain's refusal, an
// upload that failed), one line each on standard error. Only a build that turns it on writes it:
// the test build does at launch; the production build writes none.

#include <QString>

#include <functional>

namespace quillon::platform {

enum class DebugLogging { Off, On };

// At launch, before the facilities run; off until then. Any thread.
void setDebugLogging(DebugLogging logging);

// "Quillon <line>" on standard error while the log is on. Any thread.
void debugLog(const QString& line);

// Test hook (ScopedOverride<DebugLogLines>): the lines go here instead, whether the log is on or
// not. Called on the thread that logs.
struct DebugLogLines
{
    std::function<void(const QString& line)> write;
};

} // namespace quillon::platform
