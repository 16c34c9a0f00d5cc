/*
 * Decides whether usage data is shared and builds the event records for the shared queue. A stored
 * boolean wins; without one, the system's region decides. trackEvent checks sharing first, then
 * filters the properties by type, and only then stamps the time and queues the record. At launch,
 * leftovers are dealt with before the new event is tracked.
 */
#include "services/Telemetry.h"

#include "core/Clock.h"
#include "core/IsoDate.h"
#include "platform/Defaults.h"
#include "services/CrashReporter.h"
#include "services/L.h"
#include "services/TelemetryPrivacy.h"
#include "services/TelemetryQueue.h"

#include <QLocale>
#include <QSysInfo>

namespace quillon {

namespace {

const QString kShareUsageData = QStringLiteral("shareUsageData");

std::optional<bool> storedChoice()
{
    const QVariant stored = platform::settings()->object(kShareUsageData);
    // The type is checked strictly: a stored string or number counts as no choice and is not
    // converted.
    if (stored.typeId() != QMetaType::Bool)
        return std::nullopt;
    return stored.toBool();
}

QString localeRegion()
{
    if (const auto* hooks = ScopedOverride<TelemetryHooks>::active(); hooks && hooks->region)
        return *hooks->region;
    const QLocale locale = QLocale::system();
    // An empty region matches no entry of the opt-out list, so the default is then on.
    if (locale.territory() == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToCode(locale.territory());
}

} // namespace

const QStringList& usageOptOutRegions()
{
    static const QStringList regions{"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
                                     "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL",
                                     "PL", "PT", "RO", "SK", "SI", "ES", "SE", "IS", "LI", "NO",
                                     "GB", "CH", "RE", "GP", "MQ", "GF", "YT", "MF", "AX"};
    return regions;
}

bool shareUsageDataDefault()
{
    return !usageOptOutRegions().contains(localeRegion());
}

bool shareUsageDataEnabled()
{
    return storedChoice().value_or(shareUsageDataDefault());
}

bool shareUsageDataExplicit()
{
    // Sharing by default alone gives false here; the queue relies on this when it marks a request
    // with consent.
    return storedChoice().value_or(false);
}

void setShareUsageData(bool on)
{
    // Must be read before the new value is stored, or turning sharing on would always look like a
    // repeat. Only going from explicitly on to on keeps the queue.
    const bool wasExplicitlyOn = on && shareUsageDataExplicit();
    platform::settings()->setBool(kShareUsageData, on);
    if (!wasExplicitlyOn)
        TelemetryQueue::shared()->clear();
}

void trackEvent(const QString& type, const JsonObject& props)
{
    if (!shareUsageDataEnabled())
        return;
    const std::optional<JsonObject> sent = telemetryProps(type, props);
    // The check runs on the filtered properties, so a bad number under a key that is dropped
    // anyway does not cost the event.
    if (!sent || !holdsOnlyFiniteNumbers(*sent))
        return;
    JsonObject record;
    record.insert(QStringLiteral("type"), type);
    record.insert(QStringLiteral("ts"), isoDate(currentClock().wallTime()));
    record.insert(QStringLiteral("props"), *sent);
    TelemetryQueue::shared()->track(std::move(record));
}

void startTelemetry()
{
    if (!shareUsageDataEnabled())
        TelemetryQueue::shared()->dropPending();
    JsonObject props;
    props.insert(QStringLiteral("os"), QSysInfo::prettyProductName());
    props.insert(QStringLiteral("locale"), currentUILanguage());
    props.insert(QStringLiteral("arch"), QSysInfo::buildCpuArchitecture());
    trackEvent(QStringLiteral("app_launch"), props);
    // Started whatever the sharing choice is; that choice is tested in trackEvent for each event.
    CrashReporter::shared().start();
}

// Out of line: the queue and the reporter are complete types here.
TelemetryHooks::TelemetryHooks() = default;
TelemetryHooks::~TelemetryHooks() = default;

} // namespace quillon
