#include "services/CrashReporter.h"

#include "platform/Paths.h"
#include "services/Telemetry.h"

namespace quillon {

namespace {

bool holds(const std::optional<int>& diagnostics)
{
    return diagnostics.value_or(0) > 0;
}

// The home folder as "~", also where the report's JSON writes "/" as "\/".
QString withHomeShortened(QString text)
{
    const QString home = platform::paths::home();
    if (home.isEmpty())
        return text;
    QString escaped = home;
    escaped.replace(u'/', QStringLiteral("\\/"));
    return text.replace(home, QStringLiteral("~")).replace(escaped, QStringLiteral("~"));
}

} // namespace

CrashReporter& CrashReporter::shared()
{
    if (TelemetryHooks* hooks = TelemetryHooks::active()) {
        if (!hooks->m_crashReporter)
            hooks->m_crashReporter = std::make_unique<CrashReporter>();
        return *hooks->m_crashReporter;
    }
    static CrashReporter process;
    return process;
}

void CrashReporter::start()
{
    if (std::exchange(m_started, true))
        return;
    platform::crashReports().subscribe(&CrashReporter::report);
}

std::optional<CrashReporter::Event>
CrashReporter::eventFor(const platform::DiagnosticPayload& payload)
{
    QString type;
    if (holds(payload.crashDiagnostics))
        type = QStringLiteral("crash");
    else if (holds(payload.hangDiagnostics))
        type = QStringLiteral("hang");
    else
        return std::nullopt;
    // A character cut by the limit decodes as one replacement character.
    const QString text = QString::fromUtf8(payload.jsonRepresentation.first(
        std::min(payload.jsonRepresentation.size(), kPayloadLimitBytes)));
    return Event{type, withHomeShortened(text)};
}

void CrashReporter::report(const std::vector<platform::DiagnosticPayload>& payloads)
{
    for (const auto& payload : payloads) {
        if (auto event = eventFor(payload)) {
            JsonObject props;
            props.insert(QStringLiteral("payload"), event->payload);
            trackEvent(event->type, props);
        }
    }
}

} // namespace quillon
