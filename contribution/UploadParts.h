#pragma once
// The prepared copies and facts an upload sends instead of the session folder as it lies on
// disk: screenshots re-encoded with only their resolution kept, the sizes of the parts, and the
// handling of the two optional JSON parts. Every copy is a new "quillon-contrib-<UUID>" file in
// the contribution temporary folder and belongs to the caller, who deletes it. Nothing here
// changes a session folder, and no file is read through a link.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::Contribute {

// The largest part sent; larger audio skips the session, any other larger part is left out.
inline constexpr qint64 kMaxPartBytes = 30'000'000;
inline constexpr int kMaxParts = 60;
// How the name of every temporary copy begins.
inline constexpr auto kTempCopyPrefix = "quillon-contrib-";

struct UploadPart
{
    QString name; // under which the backend stores it
    QString file;
    QString type;
    qint64 size = 0;
    bool operator==(const UploadPart&) const = default;
};
using PartList = std::vector<UploadPart>;

struct EncodedShot
{
    QString file;
    QString extension;
    QString type;
    QString encoding; // "jpeg-0.6"
};

// The contribution temporary folder (the private temporary root unless the environment moves it)
// and a fresh copy name in it.
QString tempFolder();
QString newTempFile(const QString& suffix);

// The number of a screenshot "N.jpg" (one to four digits) that is sent: all when kept is none.
std::optional<int> isKeptShot(const QString& fileName, const std::optional<QSet<int>>& kept);

bool containsHEIC(const PartList& parts);
bool hasOptionalParts(const PartList& parts);
void removeOptionalParts(PartList& parts);

// The size of a regular file (no link), 0 when it cannot be read.
qint64 fileBytes(const QString& path);
// Whether this system writes HEIC (the environment may say no).
bool canEncodeHEIC();
// The first image of the screenshot re-encoded, HEIC first when preferred, then JPEG at 0.6,
// keeping only its resolution; none when it cannot be decoded or written.
std::optional<EncodedShot> encodeScreenshot(const QString& path, bool preferHEIC);
// After a refusal of the parts: every HEIC part made again as JPEG from its source, or the
// source itself ("original"); a part that fits in no form is dropped.
PartList prepareScreenshots(const PartList& parts, const QHash<QString, QString>& heicSources,
                            QStringList& tempFiles, QHash<QString, QString>& encodings);
// The horizontal resolution of the file's image in dots per inch; none without one.
std::optional<double> imageDPI(const QString& path);

// The recording's sound as a new M4A copy, samples unchanged; none without a readable audio
// track. A recording that is a link is not read.
std::optional<QString> extractAudio(const QString& recording);

// Deletes each file, ignoring every failure.
void removeFiles(const QStringList& files);

} // namespace quillon::Contribute
