/*
 * Records at the start of a recording whether and under which terms its session may be
 * contributed, and compares that with the present terms at the end. writeMarker stores the
 * account, the contributor id and the consent basis; markerAllows reads them once, deletes the
 * file and lets allowedBy compare. Markers of recordings that never got that far are swept by age.
 */
#include "contribution/SessionMarker.h"

#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "core/Json.h"
#include "services/SessionFileReads.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>

namespace quillon::Contribute {

namespace {

// A marker is a handful of short texts; anything larger is not one of ours.
constexpr qint64 kMarkerLimitBytes = 64 * 1024;

QString markerPath(const QString& sessionFolder)
{
    return QDir(sessionFolder).filePath(QString::fromLatin1(kMarkerName));
}

// A string member as stored, none when missing or of another type.
std::optional<QString> stringMember(const JsonObject& marker, const char* key)
{
    return marker.value(QString::fromLatin1(key)).stringValue();
}

// Each test can only refuse. share must be a literal true, so a marker where it is missing or of
// another type is refused as well.
bool allowedBy(const JsonObject& marker)
{
    if (marker.value(QStringLiteral("share")) != JsonValue(true))
        return false;
    if (marker.value(QStringLiteral("local")) == JsonValue(true))
        return false;
    const std::optional<QString> account = stringMember(marker, "account");
    if (!account || *account != accountKey())
        return false;
    // deleteContributions forgets the stored id, so a session begun before a deletion no longer
    // matches.
    if (stringMember(marker, "contributor") !=
        defaults().string(QString::fromLatin1(kContributorIdKey)))
        return false;
    return stringMember(marker, "terms") == consentBasis();
}

} // namespace

void writeMarker(const QString& sessionFolder, Transcription transcription)
{
    const std::optional<QString> basis = consentBasis();
    const bool local = transcription == Transcription::onDevice;
    // Needs both consent and transcription off the device; otherwise the marker is written with
    // share false and no contributor id.
    const bool share = basis && !local;
    const JsonObject marker{
        {QStringLiteral("account"), accountKey()},
        {QStringLiteral("contributor"), share ? contributorID() : QString()},
        {QStringLiteral("terms"), basis.value_or(QString())},
        {QStringLiteral("local"), local},
        {QStringLiteral("share"), share},
    };
    // A failed write leaves no marker: the session is then not contributed.
    (void)writeAtomically(markerPath(sessionFolder), writeJson(marker));
}

bool markerAllows(const QString& sessionFolder)
{
    const Result<QByteArray> bytes =
        SessionFiles::readSessionPart(markerPath(sessionFolder), kMarkerLimitBytes);
    // The content is already in memory. Removing the file before judging it covers each return
    // below, and makes the marker good for one check only.
    removeMarker(sessionFolder);
    if (!bytes)
        return false;
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject())
        return false;
    return allowedBy(parsed->toObject());
}

void removeMarker(const QString& sessionFolder)
{
    (void)removeTree(markerPath(sessionFolder));
}

// Looks at the direct subfolders of root only. With olderThan 86400, a marker last modified 25
// hours ago (90000 seconds) goes and one from 23 hours ago (82800 seconds) stays.
void removeStaleMarkers(const QString& root, double olderThan)
{
    const auto cutoff = currentClock().wallTime() - std::chrono::duration_cast<WallTime::duration>(
                                                        std::chrono::duration<double>(olderThan));
    const QStringList names =
        QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QFileInfo marker(markerPath(QDir(root).filePath(name)));
        if (!marker.exists() || marker.isSymLink())
            continue;
        const QDateTime modified = marker.lastModified();
        // Without a valid time the age is unknown, so the marker stays.
        if (!modified.isValid())
            continue;
        const WallTime modifiedAt{std::chrono::milliseconds(modified.toMSecsSinceEpoch())};
        if (modifiedAt < cutoff)
            (void)removeTree(marker.filePath());
    }
}

} // namespace quillon::Contribute
