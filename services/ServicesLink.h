#pragma once
// What the backend client and telemetry take from the rest of the shared services: the
// interface language, the version text, vendor masking and the recording's diagnostics. Kept
// behind this one seam so each use has a single place to change.

#include "core/Json.h"

#include <QString>

#include <optional>

namespace quillon::link {

// The interface-language code sent with every request and used in web page addresses.
QString interfaceLanguage();

// The version text: the build's version, else "dev".
QString appVersion();

// Vendor names replaced by "provider".
QString maskVendorNames(QStringView text);

// Where the connection facts of a request go: the recording's diagnostics.
class DiagnosticsTarget
{
public:
    virtual ~DiagnosticsTarget() = default;
    // Stores one value under its key, under the diagnostics' own lock.
    virtual void set(const JsonValue& value, const QString& key) = 0;
};

// Test hooks, restored when the struct goes out of scope.
struct LinkHooks
{
    std::optional<QString> interfaceLanguage;

    LinkHooks();
    ~LinkHooks();
    LinkHooks(const LinkHooks&) = delete;
    LinkHooks& operator=(const LinkHooks&) = delete;

private:
    LinkHooks* m_previous;
};

} // namespace quillon::link
