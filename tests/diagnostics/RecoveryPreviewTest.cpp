// The recovery preview as the built program draws it: the pill, card and detail images of a
// session, read on their pixels, and its exit statuses.
#include "tests/ui/looks/PixelMeasures.h"
#include "tests/vocabulary/import/FixtureHome.h"

#include <QHash>
#include <QImage>
#include <QProcess>

#include <optional>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using VocabImport::testing::FixtureHome;

constexpr int kDeadlineMs = 30'000;

struct ProgramRun
{
    int status = -1;
    QStringList lines;
    QString error;
};

ProgramRun recoverPreview(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_EXECUTABLE), QStringList{"--recover-preview"} + arguments);
    process.waitForFinished(kDeadlineMs);
    return ProgramRun{
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
        QString::fromUtf8(process.readAllStandardError())};
}

constexpr double kInkContrast = 3;
const QString kOneParagraph = QStringLiteral("Send the report to Anna today.\n");
const QString kTwoParagraphs = QStringLiteral("Send the report to Anna today.\n\nCall Bob.\n");

// The colour most of the image's opaque pixels have.
QRgb mostCommonOpaque(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb pixel = image.pixel(x, y); qAlpha(pixel) == 255)
                ++counts[pixel];
    QRgb most = 0;
    int seen = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        if (count.value() > seen)
            std::tie(most, seen) = std::pair(count.key(), count.value());
    return most;
}

// Lines of text: runs of rows with a pixel that stands out from the image's background.
int textLines(const QImage& image)
{
    const QRgb background = mostCommonOpaque(image);
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) {
            const QRgb pixel = image.pixel(x, y);
            ink = qAlpha(pixel) == 255 && test::contrast(pixel, background) >= kInkContrast;
        }
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

struct Images
{
    QImage card;
    QImage detail;
};

// The images of a session folder holding the text, or no "session.md" when the text is none.
Images sessionImages(const std::optional<QString>& session)
{
    FixtureHome home;
    home.mkdir("session");
    if (session)
        home.write("session/session.md", session->toUtf8());
    const QString prefix = home.file("recover");
    const ProgramRun run = recoverPreview({prefix, home.file("session")});
    EXPECT_EQ(run.status, 0) << run.error.toStdString();
    EXPECT_EQ(run.lines, QStringList{"ok " + prefix});
    EXPECT_EQ(QImage(prefix + "-pill.png").size(),
              QSize(2 * (20 + 600 + 24 + 380 + 20), 2 * (20 + 320 + 20)));
    return {QImage(prefix + "-card.png"), QImage(prefix + "-detail.png")};
}

TEST(RecoveryPreview, TheCardAndTheDetailShowTheSessionsParagraphs)
{
    const Images one = sessionImages(kOneParagraph);
    const Images two = sessionImages(kTwoParagraphs);
    for (const QImage* detail : {&one.detail, &two.detail})
        EXPECT_EQ(detail->size(), QSize(2 * 680, 2 * 620));
    ASSERT_GT(textLines(one.card), 0);
    ASSERT_GT(textLines(one.detail), 0);
    EXPECT_EQ(textLines(two.card), textLines(one.card) + 1);
    EXPECT_EQ(textLines(two.detail), textLines(one.detail) + 1);
}

enum class Detail { none, drawn };

TEST(RecoveryPreview, AnUnreadableOrEmptySessionHasItsCardOverEmptyText)
{
    const int paragraphCard = textLines(sessionImages(kOneParagraph).card);
    const struct
    {
        const char* name;
        std::optional<QString> session;
        // A folder without "session.md" is no history item.
        Detail detail;
    } cases[] = {
        {"no session file", std::nullopt, Detail::none},
        {"an empty session file", QString(), Detail::drawn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Images images = sessionImages(c.session);
        ASSERT_FALSE(images.card.isNull());
        EXPECT_EQ(images.detail.isNull(), c.detail == Detail::none);
        // The card itself in the middle, its note for an empty result where a paragraph would be.
        EXPECT_EQ(qAlpha(images.card.pixel(images.card.rect().center())), 255);
        EXPECT_EQ(textLines(images.card), paragraphCard);
    }
}

TEST(RecoveryPreview, StatusTwoWithoutBothArgumentsAndOneWhenNothingCouldBeWritten)
{
    FixtureHome home;
    EXPECT_EQ(recoverPreview({home.file("recover")}).status, 2);
    home.write("session/session.md", "Send the report to Anna today.\n");
    const ProgramRun run = recoverPreview({home.file("missing/recover"), home.file("session")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.error.contains(home.file("missing/recover-pill.png")))
        << run.error.toStdString();
}

} // namespace
} // namespace quillon
