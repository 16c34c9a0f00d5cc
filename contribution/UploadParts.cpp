/*
 * Makes and measures the files that go into an upload: screenshot copies as HEIC or JPEG, JPEG
 * parts in place of HEIC ones, and the audio track of a recording. A screenshot is decoded,
 * reduced to pixels and resolution, encoded and written to a new file under tempFolder. The new
 * files belong to the caller, who can delete them with removeFiles. Failures come back as none or,
 * for a size, as zero, so a caller can fall back or drop the part.
 */
#include "contribution/UploadParts.h"

#include "contribution/ContributeEnvironment.h"
#include "contribution/HeicImage.h"
#include "core/Files.h"
#include "platform/AudioTrackCopy.h"
#include "services/SessionFileReads.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace quillon::Contribute {

namespace {

constexpr double kInchesPerMetre = 39.37007874;
// A screenshot decodes to at most this many bytes (a large display at full resolution).
constexpr qint64 kScreenshotLimitBytes = kMaxPartBytes;

// One set serves both hasOptionalParts and removeOptionalParts, so after a removal the first
// answers false.
const QSet<QString> kOptionalParts = {QStringLiteral("screen-filter.json"),
                                      QStringLiteral("corrections.json")};

// encoding is the label that travels with the copy. It repeats the quality as a fraction, 60 as
// jpeg-0.6, so the two have to change together.
struct Candidate
{
    const char* format;
    const char* extension;
    const char* type;
    int quality; // percent
    const char* encoding;
};

constexpr Candidate kJpeg{"jpeg", "jpg", "image/jpeg", 60, "jpeg-0.6"};
constexpr Candidate kHeic{"heic", "heic", "image/heic", 50, "heic-0.5"};

std::optional<QImage> decodedShot(const QString& path)
{
    const Result<QByteArray> bytes = SessionFiles::readSessionPart(path, kScreenshotLimitBytes);
    if (!bytes)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(*bytes))
        return std::nullopt;
    return image;
}

// A fresh image holding only the pixels and the resolution: Qt writes no other metadata.
QImage withResolutionOnly(const QImage& source)
{
    // RGB32 holds no transparency. Text entries can come along with the conversion, so they are
    // emptied below.
    QImage plain = source.convertToFormat(QImage::Format_RGB32);
    plain.setDotsPerMeterX(source.dotsPerMeterX());
    plain.setDotsPerMeterY(source.dotsPerMeterY());
    for (const QString& key : plain.textKeys())
        plain.setText(key, QString());
    return plain;
}

// HEIC goes through encodeHEIC, any other format through Qt's writer into memory.
std::optional<QByteArray> encodedBytes(const QImage& image, const Candidate& candidate)
{
    if (qstrcmp(candidate.format, kHeic.format) == 0)
        return encodeHEIC(image, candidate.quality);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, candidate.format);
    writer.setQuality(candidate.quality);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

// The file is written only once the encode has succeeded, so a failed encode leaves nothing on
// disk. Mode 0600 keeps the copy readable by its owner only.
std::optional<EncodedShot> encodeAs(const QImage& image, const Candidate& candidate)
{
    const std::optional<QByteArray> bytes = encodedBytes(image, candidate);
    if (!bytes)
        return std::nullopt;
    const QString file = newTempFile(QStringLiteral(".") + QLatin1String(candidate.extension));
    if (!writeAtomically(file, *bytes, 0600))
        return std::nullopt;
    return EncodedShot{file, QLatin1String(candidate.extension), QLatin1String(candidate.type),
                       QLatin1String(candidate.encoding)};
}

} // namespace

QString tempFolder()
{
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && !environment->tempFolder.isEmpty())
        return environment->tempFolder;
    return privateTempRoot();
}

// Only builds a path and creates nothing. The random UUID keeps the names of copies made at the
// same time apart.
QString newTempFile(const QString& suffix)
{
    return QDir(tempFolder())
        .filePath(QString::fromLatin1(kTempCopyPrefix) +
                  QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix);
}

// Gives the number of a screenshot named with one to four digits and .jpg: 0012.jpg gives 12,
// 12345.jpg gives none. Without a kept set any such name passes; with an empty one, none does.
std::optional<int> isKeptShot(const QString& fileName, const std::optional<QSet<int>>& kept)
{
    static const QRegularExpression shotName(QStringLiteral("^\\d{1,4}\\.jpg$"));
    if (!shotName.match(fileName).hasMatch())
        return std::nullopt;
    const int number = fileName.chopped(4).toInt();
    if (kept && !kept->contains(number))
        return std::nullopt;
    return number;
}

bool containsHEIC(const PartList& parts)
{
    return std::any_of(parts.begin(), parts.end(), [](const UploadPart& part) {
        return part.name.endsWith(QStringLiteral(".heic"));
    });
}

bool hasOptionalParts(const PartList& parts)
{
    return std::any_of(parts.begin(), parts.end(),
                       [](const UploadPart& part) { return kOptionalParts.contains(part.name); });
}

void removeOptionalParts(PartList& parts)
{
    std::erase_if(parts, [](const UploadPart& part) { return kOptionalParts.contains(part.name); });
}

// Zero also stands for a file that cannot be opened, which is why prepareScreenshots tests for a
// size above zero.
qint64 fileBytes(const QString& path)
{
    const Result<FileDescriptor> opened = SessionFiles::openSessionPart(path, kMaxPartBytes * 4);
    if (!opened)
        return 0;
    // Measured through the open descriptor, so the size is that of the file just opened even if
    // the path is replaced meanwhile.
    return QFileInfo(opened->procPath()).size();
}

// An installed environment can fix the answer either way; otherwise the encoder itself is asked.
bool canEncodeHEIC()
{
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->heic)
        return *environment->heic;
    return heicEncoderAvailable();
}

// Decodes once and may encode twice: when HEIC fails, the same image goes out as JPEG. preferHEIC
// is therefore a wish, and the caller has to read the format from the result.
std::optional<EncodedShot> encodeScreenshot(const QString& path, bool preferHEIC)
{
    const std::optional<QImage> source = decodedShot(path);
    if (!source)
        return std::nullopt;
    const QImage image = withResolutionOnly(*source);
    if (preferHEIC)
        if (std::optional<EncodedShot> encoded = encodeAs(image, kHeic))
            return encoded;
    return encodeAs(image, kJpeg);
}

PartList prepareScreenshots(const PartList& parts, const QHash<QString, QString>& heicSources,
                            QStringList& tempFiles, QHash<QString, QString>& encodings)
{
    PartList prepared;
    for (const UploadPart& part : parts) {
        if (!part.name.endsWith(QStringLiteral(".heic"))) {
            prepared.push_back(part);
            continue;
        }
        const QString jpegName = part.name.chopped(5) + QStringLiteral(".jpg");
        const auto source = heicSources.constFind(part.name);
        if (source == heicSources.constEnd())
            continue;
        if (const std::optional<EncodedShot> encoded = encodeScreenshot(*source, false)) {
            // Noted before the size is tested, so a copy too large to send is still on the
            // caller's list for removal.
            tempFiles.append(encoded->file);
            const qint64 size = fileBytes(encoded->file);
            if (size > 0 && size <= maxPartBytes()) {
                encodings.insert(jpegName, encoded->encoding);
                prepared.push_back({jpegName, encoded->file, encoded->type, size});
                continue;
            }
        }
        // Reached when the encode failed or its copy was empty or too large. The original has to
        // meet the same limit.
        const qint64 size = fileBytes(*source);
        if (size > 0 && size <= maxPartBytes()) {
            encodings.insert(jpegName, QStringLiteral("original"));
            prepared.push_back({jpegName, *source, QStringLiteral("image/jpeg"), size});
        }
    }
    return prepared;
}

// Uses the horizontal resolution only. Bytes that Qt cannot decode are tried as HEIC, and an image
// that gives no resolution yields none.
std::optional<double> imageDPI(const QString& path)
{
    const Result<QByteArray> bytes = SessionFiles::readSessionPart(path, kScreenshotLimitBytes);
    if (!bytes)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(*bytes)) {
        const std::optional<double> heic = heicDPI(*bytes);
        return heic ? std::optional(std::round(*heic)) : std::nullopt;
    }
    if (image.dotsPerMeterX() <= 0)
        return std::nullopt;
    // Stored as whole dots per metre, the value comes back slightly off: 144 dpi is kept as 5669,
    // which gives 143.99 here and rounds to 144.
    return std::round(image.dotsPerMeterX() / kInchesPerMetre);
}

std::optional<QString> extractAudio(const QString& recording)
{
    // A recording of several hours stays below this.
    constexpr qint64 kRecordingLimitBytes = qint64(16) << 30;
    // Tests that the recording opens within the limit, 16 shifted by 30 or 17179869184 bytes,
    // before a copy is started.
    if (!SessionFiles::openSessionPart(recording, kRecordingLimitBytes))
        return std::nullopt;
    const QString copy = newTempFile(QStringLiteral(".m4a"));
    if (!platform::audioTrackCopy().copyFirstAudioTrack(recording, copy))
        return std::nullopt;
    return copy;
}

// Failures are ignored, so one file that cannot be removed does not keep the others.
void removeFiles(const QStringList& files)
{
    for (const QString& file : files)
        (void)removeTree(file);
}

} // namespace quillon::Contribute
