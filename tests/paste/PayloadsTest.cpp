/*
 * Builds the clipboard forms of a session from real files in a temporary folder and compares them
 * with exact bytes or with the parsed result. Text and shots go into HTML and RTF, while the
 * editor payload is a binary container that a helper here unpacks back to its JSON document. Other
 * tests start from the session's markdown and check which files may enter the contents at all. The
 * fixture swaps the settings for an in-memory store, and the video test replaces the media
 * services with scripted ones.
 */
#include "paste/Payloads.h"
#include "paste/ClipContents.h"
#include "paste/EditorKitPayload.h"

#include "core/Json.h"
#include "platform/MemoryDefaults.h"
#include "platform/Pasteboard.h"
#include "platform/sim/SimMediaDuration.h"
#include "platform/sim/SimRecordedMedia.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using Piece = Clipboard::Rich::Piece;

namespace {

// A failed assertion here only leaves this helper; the calling test goes on and fails at its later
// checks.
void writeJpeg(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "JPEG"));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The editor's JSON document: the fragment, the container's second entry.
JsonValue editorDocument(const QByteArray& payload)
{
    // Drops the leading size field, as the golden bytes below show; the count of pairs comes next.
    const QByteArray body = payload.mid(4);
    // Reads one string and moves on to the next. Only the low two bytes of the length are used, so
    // a string must stay under 65536 code units. The text is padded to a multiple of four bytes:
    // "IM_CHAT" has 7 units or 14 bytes and takes up 16.
    auto readString = [&body](qsizetype& at) {
        const quint32 units = quint32(uchar(body[at])) | quint32(uchar(body[at + 1])) << 8;
        at += 4;
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData() + at), units);
        at += (units * 2 + 3) / 4 * 4;
        return text;
    };
    // Skips the count of pairs. Keys and values alternate, so the three strings checked here are a
    // key, its value and the second key, and the fourth is the document.
    qsizetype at = 4;
    EXPECT_EQ(readString(at), "application/x-editor-kit-business-key");
    EXPECT_EQ(readString(at), "IM_CHAT");
    EXPECT_EQ(readString(at), "application/x-editor-kit-fragment");
    return parseJson(readString(at).toUtf8()).valueOr(JsonValue());
}

class PayloadsTest : public ::testing::Test
{
protected:
    QTemporaryDir m_session;
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};

    QString shot(const QString& name, int width, int height = 10)
    {
        const QString path = m_session.filePath(name);
        writeJpeg(path, width, height);
        return path;
    }
};

TEST_F(PayloadsTest, HtmlEscapesTextAndInlinesShotsAtHalfTheirWidth)
{
    const QString wide = shot("1.jpg", 1800);
    const QString small = shot("2.jpg", 600);
    const QString tiny = shot("3.jpg", 1);
    const QString notImage = m_session.filePath("4.jpg");
    {
        QFile f(notImage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // The missing picture must leave no trace, not even an empty paragraph. Quotes stay as they
    // are, since the text stands between tags and not in an attribute.
    const Clipboard::Rich rich{.pieces = {{Piece::Kind::text, "a < b & c \"q\""},
                                          {Piece::Kind::image, small},
                                          {Piece::Kind::image, m_session.filePath("missing.jpg")}}};
    EXPECT_EQ(Clipboard::html(rich),
              "<html><head><meta charset=\"utf-8\"></head><body><p>a &lt; b &amp; c \"q\"</p>"
              "<p><img src=\"data:image/jpeg;base64," +
                  QString::fromLatin1(fileBytes(small).toBase64()) +
                  "\" width=\"300\"></p></body></html>");

    // Half the width, kept between 1 and 480: 1800 would give 900 and is cut to 480, 600 gave 300
    // above, and 1 stays 1 instead of becoming 0. A file that is no picture has no width to halve
    // and gets 480.
    for (const auto& [path, width] :
         std::vector<std::pair<QString, int>>{{wide, 480}, {tiny, 1}, {notImage, 480}}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(Clipboard::html({.pieces = {{Piece::Kind::image, path}}})
                        .contains(QString("width=\"%1\"").arg(width)));
    }
}

TEST_F(PayloadsTest, RichTextEscapesAndEmbedsTheShot)
{
    const QString image = shot("1.jpg", 20, 8);
    const Clipboard::Rich rich{.pieces = {{Piece::Kind::text, "{a}\\ 你"},
                                          {Piece::Kind::image, image},
                                          {Piece::Kind::text, "end"}}};
    const QByteArray rtf = *Clipboard::rtfd(rich);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // Braces and backslashes are RTF syntax and need a backslash before them. The Chinese
    // character is code point 20320, followed by "?" for readers without Unicode. The picture
    // carries its pixel size and its bytes in hex, and a paragraph mark stands between pieces but
    // not after the last.
    const QByteArray expected =
        QByteArray("\\{a\\}\\\\ \\u20320?\\par\n{\\pict\\jpegblip\\picw20\\pich8\n") +
        fileBytes(image).toHex() + QByteArray("}\\par\nend}");
    EXPECT_TRUE(rtf.contains(expected)) << rtf.left(200).toStdString();
}

TEST(WebCustomData, GoldenContainerBytes)
{
    // The container starts with the size of what follows, 20 bytes, and the number of pairs, 1.
    // Each string is its length in UTF-16 units and then its little-endian text: "a" takes two
    // bytes and two of padding. The explicit 24 is needed because the bytes contain zeros, which
    // would otherwise end the literal.
    EXPECT_EQ(Clipboard::webCustomData({{"a", "b"}}),
              QByteArray("\x14\0\0\0\x01\0\0\0\x01\0\0\0a\0\0\0\x01\0\0\0b\0\0\0", 24));
    EXPECT_EQ(Clipboard::webCustomData({{"ab", "é"}}),
              QByteArray("\x14\0\0\0\x01\0\0\0\x02\0\0\0a\0b\0\x01\0\0\0\xe9\0\0\0", 24))
        << "two code units need no padding";
}

TEST(RandomID, TenCharactersOfTheAlphabet)
{
    const QString alphabet = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const QString first = Clipboard::randomID();
    EXPECT_EQ(first.size(), 10);
    for (const QChar c : first)
        EXPECT_TRUE(alphabet.contains(c)) << QString(c).toStdString();
    EXPECT_NE(first, Clipboard::randomID());
}

TEST_F(PayloadsTest, EditorPayloadOperationsAndUniqueKeys)
{
    const QString a = shot("1.jpg", 40, 30);
    const QString b = shot("2.jpg", 8, 6);
    const std::vector<Clipboard::Group> groups = {
        {{.text = "One"}},
        {{.text = "> Clicked", .image = a, .isAction = true}, {.text = "Two", .image = b}}};
    const JsonValue document =
        editorDocument(Clipboard::editorKitPayload(groups, m_session.path()));
    const JsonArray& ops = document["deltas"]["0"]["ops"].toArray();

    QStringList inserts;
    for (const JsonValue& op : ops)
        inserts << op["insert"].toString();
    // Each picture is a "*" followed by a line break, and a lone line break separates the two
    // groups. The text of the action line does not appear: only its picture is inserted.
    EXPECT_EQ(inserts, (QStringList{"One\n", "\n", "*", "\n", "Two\n", "*", "\n"}));
    // The image attribute is a JSON document stored as a string, so it is parsed a second time.
    // Its key must equal the uuid of the operation, and the two pictures must not share one.
    const JsonValue image = *parseJson(ops[2]["attributes"]["image"].toString().toUtf8());
    EXPECT_EQ(image["key"].toString(), ops[2]["attributes"]["uuid"].toString());
    EXPECT_EQ(image["width"].toInteger(), 40);
    EXPECT_EQ(image["height"].toInteger(), 30);
    EXPECT_NE(ops[2]["attributes"]["uuid"].toString(), ops[5]["attributes"]["uuid"].toString());
    EXPECT_EQ(document["editorUniqueId"].toString().size(), 10);
}

TEST_F(PayloadsTest, AHostileSessionTextReadsNoOutsideFileAndIsEscaped)
{
    const QString inside = shot("1.jpg", 20);
    QTemporaryDir outside;
    const QString secret = outside.filePath("secret.jpg");
    writeJpeg(secret, 30, 12); // unlike the inside shot, so its bytes would show
    // The link lies inside the session folder by name but leads out of it, so comparing paths as
    // text would let it pass.
    QFile::link(secret, m_session.filePath("link.jpg"));
    // One shot is genuine. The others reach the outside picture by going up with "..", through the
    // link and by its full path. Both temporary folders have the same parent, so one step up is
    // enough.
    const QString markdown = "<script>alert(1)</script> here (" + inside +
                             ")\n\n"
                             "> Up (00:01, " +
                             m_session.path() + "/../" + QDir(outside.path()).dirName() +
                             "/secret.jpg)\n\n"
                             "> Link (00:02, " +
                             m_session.filePath("link.jpg") +
                             ")\n\n"
                             "> Far (00:03, " +
                             secret + ")\n\nEnd";
    const Clipboard::Contents contents = Clipboard::contents(markdown, m_session.path());
    ASSERT_TRUE(contents.rich);
    QStringList images;
    for (const Piece& piece : contents.rich->pieces) {
        if (piece.kind == Piece::Kind::image)
            images << piece.value;
    }
    // Accepted files are returned in canonical form, so the expected path is resolved as well; on
    // macOS the temporary folder itself lies behind a link.
    EXPECT_EQ(images, QStringList{QFileInfo(inside).canonicalFilePath()});
    // The targets carry file lists of their own, which have to obey the same limit as the rich
    // pieces.
    for (const PasteTarget& target : contents.targets) {
        for (const QString& file : target.files)
            EXPECT_EQ(file, QFileInfo(inside).canonicalFilePath()) << target.name.toStdString();
    }
    const QString html = Clipboard::html(*contents.rich);
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains(QString::fromLatin1(fileBytes(secret).toBase64())));
}

TEST_F(PayloadsTest, ContentsWithoutShotsCarryOnlyTheAgentText)
{
    const Clipboard::Contents contents = Clipboard::contents("  Just words.\n\n", m_session.path());
    EXPECT_EQ(contents.agentText, "Just words.");
    EXPECT_FALSE(contents.lark);
    EXPECT_FALSE(contents.rich);
    EXPECT_TRUE(contents.targets.empty());
}

// A session video goes into the editor payload with its cover; a session without "cover.jpg"
// gets one made from the video's middle frame.
TEST_F(PayloadsTest, TheSessionVideoGoesInWithACoverMadeFromItsMiddleFrame)
{
    // Each scripted service is declared before the scope that installs it, so it is destroyed only
    // after that scope has ended.
    platform::sim::SimMediaDuration durations;
    platform::ScopedMediaDuration useDurations{durations};
    platform::sim::SimRecordedMedia media;
    platform::ScopedRecordedMedia useMedia{media};
    platform::settings()->setBool("attachVideo", true);
    const QString video = sessionVideo(m_session.path());
    {
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("twelve bytes");
    }
    durations.setSeconds(video, 2.5);
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    const QString cover = m_session.filePath("cover.jpg");

    struct Case
    {
        const char* name;
        std::optional<QImage> frame;
        bool coverBefore;
        bool attached;
        std::size_t frameRequests;
    };
    // The request count runs on across the rows, so their order matters: the first asks for a
    // frame, the second adds none, and the third asks again and gets nothing.
    const std::vector<Case> cases = {
        {"no cover yet: made from the frame at half the length", frame, false, true, 1},
        {"a cover already there: kept, no frame taken", frame, true, true, 1},
        {"no cover and no frame: the video stays out", std::nullopt, false, false, 2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The first row leaves a cover behind, which the later rows would take for their own.
        QFile::remove(cover);
        if (each.coverBefore)
            writeJpeg(cover, 8, 8);
        media.script(video, {.frame = each.frame});
        const JsonValue document =
            editorDocument(Clipboard::editorKitPayload({{{.text = "Hi"}}}, m_session.path()));
        const JsonArray& ops = document["deltas"]["0"]["ops"].toArray();
        // The text alone is one operation, and an attached video adds three.
        ASSERT_EQ(ops.size(), each.attached ? 4u : 1u);
        EXPECT_EQ(media.frameRequests().size(), each.frameRequests);
        // Half of the 2.5 seconds scripted above; the first request is the one made by the first
        // row.
        EXPECT_DOUBLE_EQ(media.frameRequests().front().seconds, 1.25);
        if (!each.attached) {
            EXPECT_FALSE(QFileInfo::exists(cover));
            continue;
        }
        EXPECT_EQ(ops[2]["attributes"]["entityType"].toString(), "media");
        const JsonValue entry = *parseJson(ops[2]["attributes"]["media"].toString().toUtf8());
        EXPECT_EQ(entry["keyframePath"].toString(), cover);
        EXPECT_EQ(entry["duration"].toInteger(), 2500);
        EXPECT_EQ(entry["size"].toInteger(), 12);
        // The size tells who made the cover: 8 by 8 is the file that was already there, 64 by 36
        // is the scripted frame.
        const QImage written(cover);
        EXPECT_EQ(written.size(), each.coverBefore ? QSize(8, 8) : QSize(64, 36));
    }
}

TEST(TypeSummary, OneWordPerType)
{
    EXPECT_EQ(Clipboard::typeSummary(platform::PasteboardType::kString), "string");
    EXPECT_EQ(Clipboard::typeSummary(platform::PasteboardType::kHtml), "html");
    EXPECT_EQ(Clipboard::typeSummary(platform::PasteboardType::kRtfd), "rtfd");
    EXPECT_EQ(Clipboard::typeSummary(platform::PasteboardType::kWebCustomData), "lark");
    // A type without a word of its own falls back to "other".
    EXPECT_EQ(Clipboard::typeSummary(platform::PasteboardType::kPng), "other");
}

} // namespace
