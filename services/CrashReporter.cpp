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

// The bytes of a character that the cut leaves at the end without its continuation bytes.
qsizetype splitCharacterBytes(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its leading byte
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// The report's first bytes up to the limit as text; a character split by the cut becomes one
// replacement character, however many of its bytes were kept.
QString cutAtLimit(const QByteArray& report)
{
    if (report.size() <= CrashReporter::kPayloadLimitBytes)
        return QString::fromUtf8(report);
    const QByteArrayView kept = QByteArrayView(report).first(CrashReporter::kPayloadLimitBytes);
    const qsizetype split = splitCharacterBytes(kept);
    QString text = QString::fromUtf8(kept.first(kept.size() - split));
    if (split > 0)
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

} // namespace

CrashReporter& CrashReporter::shared()
{
    if (TelemetryHooks* hooks = ScopedOverride<TelemetryHooks>::active()) {
        if (!hooks->m_crashReporter)
            hooks->m_crashReporter = std::make_unique<CrashReporter>();
        return *hooks->m_crashReporter;
    }
    if (CrashReporter* inPlace = ScopedOverride<CrashReporter>::active())
        return *inPlace;
    static CrashReporter outsideTheApplication;
    return outsideTheApplication;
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
    return Event{type, withHomeShortened(cutAtLimit(payload.jsonRepresentation))};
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
