/*
 * Builds the clipboard data of a rich editor document from the clip's lines, screenshots and
 * video. Text and media are appended in reading order to one list of insert operations, with the
 * video last; the list is wrapped in a zone, the zone in a document, and the document is stored as
 * JSON text beside a business key. Media that cannot be read is left out and the rest is still
 * delivered. Ids are random, so two calls with the same input give different bytes.
 */
#include "paste/EditorKitPayload.h"

#include "core/Json.h"
#include "paste/Payloads.h"
#include "platform/Defaults.h"
#include "platform/JpegImage.h"
#include "platform/MediaDuration.h"
#include "platform/RecordedMedia.h"
#include "services/SessionStore.h"

#include <QFileInfo>
#include <QImageReader>

namespace quillon::Clipboard {

namespace {

const QString kBusinessKeyType = QStringLiteral("application/x-editor-kit-business-key");
const QString kBusinessKey = QStringLiteral("IM_CHAT");
const QString kFragmentType = QStringLiteral("application/x-editor-kit-fragment");
const QString kZone = QStringLiteral("0");
const QString kCoverName = QStringLiteral("cover.jpg");
const QString kVideoType = QStringLiteral("video/mp4");
constexpr double kMillisecondsPerSecond = 1000;
// Any frame this close before the cover's moment will do; decoding starts at the key frame
// before it.
constexpr double kCoverFrameTolerance = 0.25;

QString compact(const JsonValue& value)
{
    return QString::fromUtf8(writeJson(value));
}

void appendOp(JsonArray& ops, const QString& insert, JsonObject attributes = {})
{
    // The attributes key is written even when it is empty, so plain text operations carry an empty
    // object.
    ops.push_back(JsonObject{{QStringLiteral("insert"), insert},
                             {QStringLiteral("attributes"), std::move(attributes)}});
}

void appendImage(JsonArray& ops, const QString& path)
{
    const QSize size = QImageReader(path).size();
    // An unreadable file gives an invalid size and adds nothing, not even the line break. QSize
    // counts 0 as valid, hence the separate width test.
    if (!size.isValid() || size.width() < 1)
        return;
    const QString key = randomID();
    const JsonObject image{{QStringLiteral("src"), path},
                           {QStringLiteral("zoneId"), kZone},
                           {QStringLiteral("key"), key},
                           {QStringLiteral("imageState"), "INITIAL"},
                           {QStringLiteral("width"), size.width()},
                           {QStringLiteral("height"), size.height()}};
    // The "*" is a one-character placeholder for the picture. Its uuid must equal the key inside
    // the image description, which is itself JSON stored as a string.
    appendOp(ops, QStringLiteral("*"),
             JsonObject{{QStringLiteral("uuid"), key},
                        {QStringLiteral("image"), compact(image)},
                        {QStringLiteral("entityType"), "image"}});
    appendOp(ops, QStringLiteral("\n"));
}

void appendVideo(JsonArray& ops, const QString& sessionFolder)
{
    // All the checks come before the first append, so a video that is switched off, missing, of
    // unknown or zero length, or without a cover leaves the operations untouched.
    if (!platform::settings()->boolValue(QStringLiteral("attachVideo")))
        return;
    const QFileInfo video(sessionVideo(sessionFolder));
    if (!video.exists())
        return;
    const std::optional<double> seconds = platform::mediaDuration().seconds(video.filePath());
    if (!seconds || *seconds <= 0)
        return;
    const std::optional<QString> cover = videoCover(sessionFolder, video.filePath());
    if (!cover)
        return;
    const QString mediaKey = randomID();
    // The duration is in whole milliseconds with the fraction cut off: 2.5 seconds becomes 2500.
    const JsonObject media{
        {QStringLiteral("path"), video.filePath()},
        {QStringLiteral("keyframePath"), *cover},
        {QStringLiteral("duration"), std::int64_t(*seconds * kMillisecondsPerSecond)},
        {QStringLiteral("mediaKey"), mediaKey},
        {QStringLiteral("imageKey"), randomID()},
        {QStringLiteral("mediaStatus"), "INITIAL"},
        {QStringLiteral("name"), video.fileName()},
        {QStringLiteral("size"), std::int64_t(video.size())},
        {QStringLiteral("type"), kVideoType},
        {QStringLiteral("zoneId"), kZone}};
    appendOp(ops, QStringLiteral("\n"));
    appendOp(ops, QStringLiteral("*"),
             JsonObject{{QStringLiteral("uuid"), mediaKey},
                        {QStringLiteral("media"), compact(media)},
                        {QStringLiteral("entityType"), "media"}});
    appendOp(ops, QStringLiteral("\n"));
}

} // namespace

QByteArray editorKitPayload(const std::vector<Group>& groups, const QString& sessionFolder)
{
    JsonArray ops;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Each text line already ends in a line break, so this extra one leaves a blank line
        // between groups: "a" and "b" become "a\n", "\n", "b\n".
        if (g > 0)
            appendOp(ops, QStringLiteral("\n"));
        for (const Line& line : groups[g]) {
            // An action line gives no text, but its screenshot is still added.
            if (!line.isAction)
                appendOp(ops, line.text + u'\n');
            if (line.image)
                appendImage(ops, *line.image);
        }
    }
    appendVideo(ops, sessionFolder);
    // The operations are moved out here, so anything to be appended must come before this point.
    const JsonObject zone{{QStringLiteral("ops"), std::move(ops)},
                          {QStringLiteral("zoneId"), kZone},
                          {QStringLiteral("zoneType"), "Z"}};
    const JsonObject document{{QStringLiteral("deltas"), JsonObject{{kZone, zone}}},
                              {QStringLiteral("editorUniqueId"), randomID()}};
    return webCustomData({{kBusinessKeyType, kBusinessKey}, {kFragmentType, compact(document)}});
}

std::optional<QString> videoCover(const QString& sessionFolder, const QString& video)
{
    const QString cover = sessionFolder + u'/' + kCoverName;
    // An existing cover is returned without looking at the video, which saves decoding a frame on
    // later calls.
    if (QFileInfo(cover).isFile())
        return cover;
    // The middle of the video shows what it is about; a video of unknown length, its start.
    const double at = platform::mediaDuration().seconds(video).value_or(0) / 2;
    const std::optional<QImage> frame =
        platform::recordedMedia().frameAt(video, at, kCoverFrameTolerance);
    if (!frame)
        return std::nullopt;
    // A cover that cannot be written leaves the payload as it is; the reader goes without it.
    writeJpeg(*frame, cover);
    return cover;
}

} // namespace quillon::Clipboard
