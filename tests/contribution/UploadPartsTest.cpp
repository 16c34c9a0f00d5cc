// The copies and facts an upload sends: screenshot names, re-encoded screenshots, the JPEG
// fallback after a refusal, and the optional parts.
#include "UploadFixture.h"

#include "contribution/UploadParts.h"

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::UploadTest;

namespace {

TEST(UploadParts, OnlyNumberedScreenshotsAreSent)
{
    // No set of kept numbers means that no choice was made and every numbered screenshot passes.
    // An empty result means that the file is not sent.
    struct Case
    {
        const char* name;
        std::optional<QSet<int>> kept;
        std::optional<int> number;
    };
    // The name must be one to four digits and ".jpg" from start to end. "007.jpg" gives 7, so the
    // number is what counts and not its spelling, while a fifth digit, a suffix or a letter in
    // front is refused.
    const Case cases[] = {
        {"7.jpg", std::nullopt, 7},       {"7.jpg", QSet<int>{7}, 7},
        {"7.jpg", QSet<int>{8}, {}},      {"007.jpg", std::nullopt, 7},
        {"1234.jpg", std::nullopt, 1234}, {"12345.jpg", std::nullopt, {}},
        {"7-full.jpg", std::nullopt, {}}, {"7.png", std::nullopt, {}},
        {"7.jpg.txt", std::nullopt, {}},  {"x7.jpg", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isKeptShot(c.name, c.kept), c.number);
    }
}

TEST(UploadParts, OptionalPartsGoAndTheOthersKeepTheirOrder)
{
    // Optional and required parts alternate, so a removal that disturbs the order or stops after
    // the first match would show.
    PartList parts{{"session.md", "/a", "text/markdown", 1},
                   {"corrections.json", "/b", "application/json", 1},
                   {"events.jsonl", "/c", "application/x-ndjson", 1},
                   {"screen-filter.json", "/d", "application/json", 1}};
    EXPECT_TRUE(hasOptionalParts(parts));
    EXPECT_FALSE(containsHEIC(parts));
    removeOptionalParts(parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, QStringLiteral("session.md"));
    EXPECT_EQ(parts[1].name, QStringLiteral("events.jsonl"));
    EXPECT_FALSE(hasOptionalParts(parts));
}

// Adds nothing to the fixture but gives these tests a suite name of their own.
class ScreenshotCopies : public UploadTest
{
};

TEST_F(ScreenshotCopies, AJpegCopyKeepsItsResolutionAndLosesItsExif)
{
    const QString source = QDir(makeSession("abcd")).filePath("1.jpg");
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Makes sure that the source does carry the block. Without this, its absence from the copy
    // would prove nothing.
    ASSERT_TRUE(original.readAll().contains("Exif"));
    const std::optional<EncodedShot> copy = encodeScreenshot(source, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->encoding, QStringLiteral("jpeg-0.6"));
    EXPECT_EQ(copy->extension, QStringLiteral("jpg"));
    EXPECT_TRUE(QFileInfo(copy->file).fileName().startsWith("quillon-contrib-"));
    // The source holds 5669 dots per metre, which is 143.99 dpi, yet the value read from the copy
    // must be exactly 144.
    EXPECT_EQ(imageDPI(copy->file), 144.0);
    QFile encoded(copy->file);
    ASSERT_TRUE(encoded.open(QIODevice::ReadOnly));
    const QByteArray bytes = encoded.readAll();
    EXPECT_FALSE(bytes.contains("Exif"));
    EXPECT_FALSE(bytes.contains(QByteArray::fromHex("2588")));
    // The copy belongs to the caller. With it deleted the temporary folder must be empty, so the
    // encoder has left no working file of its own.
    removeFiles({copy->file});
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(ScreenshotCopies, AnHeicCopyKeepsOnlyItsResolution)
{
    // A machine without the encoder fails this test instead of passing over it unnoticed.
    ASSERT_TRUE(canEncodeHEIC()) << "libheif has no HEVC encoder here";
    const QString source = QDir(makeSession("abcd")).filePath("1.jpg");
    const std::optional<EncodedShot> copy = encodeScreenshot(source, true);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->encoding, QStringLiteral("heic-0.5"));
    EXPECT_EQ(copy->extension, QStringLiteral("heic"));
    EXPECT_EQ(copy->type, QStringLiteral("image/heic"));
    EXPECT_EQ(imageDPI(copy->file), 144.0);
    QFile encoded(copy->file);
    ASSERT_TRUE(encoded.open(QIODevice::ReadOnly));
    const QByteArray bytes = encoded.readAll();
    // The file starts with a four-byte box size, then the box type "ftyp" and the brand "heic".
    // The check begins at byte 4 so that it does not depend on the size.
    EXPECT_EQ(bytes.mid(4, 8), QByteArray("ftypheic"));
    // The source's GPS directory (tag 0x8825, in either byte order) does not come along.
    EXPECT_FALSE(bytes.contains(QByteArray::fromHex("2588")));
    EXPECT_FALSE(bytes.contains(QByteArray::fromHex("8825")));
    removeFiles({copy->file});
    EXPECT_TRUE(leftoverCopies().isEmpty());
}

TEST_F(ScreenshotCopies, AfterARefusalHeicPartsBecomeJpegOrAreDropped)
{
    const QString session = makeSession("abcd");
    const QString shot = QDir(session).filePath("1.jpg");
    // Has the name of a picture but cannot be decoded, which leads to the case where the original
    // file is sent.
    write(session, "broken.jpg", "not an image");
    const QString broken = QDir(session).filePath("broken.jpg");
    PartList parts{{"session.md", "/s", "text/markdown", 5},
                   {"1.heic", "/x", "image/heic", 5},
                   {"1-full.heic", "/y", "image/heic", 5},
                   {"2.heic", "/z", "image/heic", 5},
                   {"3.heic", "/w", "image/heic", 5}};
    // 2.heic is left out on purpose, and 3.heic points to a file that does not exist. Both are
    // dropped, for different reasons.
    const QHash<QString, QString> sources{
        {"1.heic", shot}, {"1-full.heic", broken}, {"3.heic", home.filePath("missing.jpg")}};
    QStringList temporary;
    QHash<QString, QString> encodings;
    const PartList prepared = prepareScreenshots(parts, sources, temporary, encodings);
    std::vector<QString> names;
    for (const UploadPart& part : prepared)
        names.push_back(part.name);
    // 1.heic re-encoded; 1-full's source does not decode and is sent as it is; 2 has no source;
    // 3's source is gone.
    EXPECT_EQ(names, (std::vector<QString>{"session.md", "1.jpg", "1-full.jpg"}));
    // The encodings are filed under the new .jpg names, since those are the names that are sent.
    EXPECT_EQ(encodings.value("1.jpg"), QStringLiteral("jpeg-0.6"));
    EXPECT_EQ(encodings.value("1-full.jpg"), QStringLiteral("original"));
    EXPECT_EQ(prepared[2].file, broken);
    EXPECT_EQ(prepared[2].type, QStringLiteral("image/jpeg"));
    // Only the copy made for 1.heic is listed. The undecodable original is sent from where it
    // lies, and listing it too would make the caller delete the user's own screenshot.
    EXPECT_EQ(temporary.size(), 1);
    removeFiles(temporary);
}

TEST_F(ScreenshotCopies, AfterARefusalAPartAboveTheLargestInPlaceIsDropped)
{
    const QString session = makeSession("abcd");
    const QString shot = QDir(session).filePath("1.jpg");
    // The text part has a size of 5 and stays under this limit, so only the screenshot is
    // affected.
    environment.maxPartBytes = 16; // below both the copy and the source
    PartList parts{{"session.md", "/s", "text/markdown", 5}, {"1.heic", "/x", "image/heic", 5}};
    QStringList temporary;
    QHash<QString, QString> encodings;
    const PartList prepared = prepareScreenshots(parts, {{"1.heic", shot}}, temporary, encodings);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].name, QStringLiteral("session.md"));
    // A dropped part leaves no encoding behind, so the facts sent do not mention a picture that is
    // missing.
    EXPECT_TRUE(encodings.isEmpty());
    // The copy made on the way is still the caller's to delete.
    EXPECT_EQ(temporary.size(), 1);
    removeFiles(temporary);
}

} // namespace
