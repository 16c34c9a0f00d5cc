// Text recognition with tesseract on rendered images: the installed language data, and the lines,
// boxes and confidences it gives.

#include "platform/TextRecognition.h"
#include "platform/linux/TesseractRecognizer.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

struct Written
{
    QString text;
    QRect box;
};

// Black text on white, one line per entry at its own place, in a font that has the script.
QImage render(const std::vector<Written>& lines, const QString& family, QSize size = {1200, 400})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const Written& line : lines)
        painter.drawText(line.box, Qt::AlignLeft | Qt::AlignVCenter, line.text);
    return image;
}

QString squeezed(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

TEST(TesseractRecognizer, ReadsEnglishChineseAndJapanese)
{
    TesseractRecognizer recognizer;
    const struct
    {
        const char* name;
        QString text;
        QString family;
    } cases[] = {
        {"English", QStringLiteral("Open the settings window"), QStringLiteral("DejaVu Sans")},
        {"Chinese", QStringLiteral("打开设置窗口"), QStringLiteral("Noto Sans CJK SC")},
        {"Japanese", QStringLiteral("設定を開いてください"), QStringLiteral("Noto Sans CJK JP")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect box(60, 150, 1000, 70);
        const auto lines = recognizer.recognize(render({{c.text, box}}, c.family));
        ASSERT_EQ(lines.size(), 1u);
        // Tesseract puts spaces between CJK characters now and then.
        EXPECT_EQ(squeezed(lines[0].text), squeezed(c.text));
        EXPECT_GT(lines[0].confidence, 0.5);
        EXPECT_LE(lines[0].confidence, 1.0);
        // The box lies on the written text, in image pixels from the top-left.
        EXPECT_GE(lines[0].rect.left(), box.left() - 5);
        EXPECT_LT(lines[0].rect.left(), box.left() + 30);
        EXPECT_GT(lines[0].rect.top(), box.top());
        EXPECT_LT(lines[0].rect.bottom(), box.bottom());
    }
}

TEST(TesseractRecognizer, LinesComeInReadingOrderWithTheirBoxes)
{
    TesseractRecognizer recognizer;
    const QImage image = render({{QStringLiteral("Bottom line here"), QRect(40, 300, 600, 60)},
                                 {QStringLiteral("Top line"), QRect(40, 40, 450, 60)},
                                 {QStringLiteral("Middle line"), QRect(300, 170, 450, 60)}},
                                QStringLiteral("DejaVu Sans"));
    ScopedTextRecognizer useTesseract(recognizer);
    const auto viaFacility = recognizeTextLines(image);
    ASSERT_EQ(viaFacility.size(), 3u);
    EXPECT_EQ(viaFacility[0].text, QStringLiteral("Top line"));
    EXPECT_EQ(viaFacility[1].text, QStringLiteral("Middle line"));
    EXPECT_EQ(viaFacility[2].text, QStringLiteral("Bottom line here"));
    EXPECT_LT(viaFacility[0].rect.bottom(), viaFacility[1].rect.top());
    EXPECT_GT(viaFacility[1].rect.left(), 290);
}

TEST(TesseractRecognizer, ABlankOrNullImageHasNoLines)
{
    TesseractRecognizer recognizer;
    QImage blank(400, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(recognizer.recognize(blank).empty());
    EXPECT_TRUE(recognizer.recognize(QImage()).empty());
}

TEST(ReadingOrder, RowsWithinEightPixelsGoLeftToRight)
{
    const auto line = [](const char* text, double x, double y) {
        return RecognizedLine{QString::fromLatin1(text), QRectF(x, y, 100, 20), 0.9};
    };
    auto ordered = inReadingOrder({line("right", 300, 0), line("left", 10, 8), line("   ", 0, 0)});
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].text, QStringLiteral("left"));
    ordered = inReadingOrder({line("lower", 10, 8.5), line("upper right", 300, 0)});
    EXPECT_EQ(ordered[0].text, QStringLiteral("upper right"));
    // Spaces around a word are kept.
    ordered = inReadingOrder({line(" word ", 0, 0)});
    EXPECT_EQ(ordered[0].text, QStringLiteral(" word "));
}

// A quit abandons the recognitions, and an image that takes too long gives no lines: neither
// holds up a session with partial text. Last in this file: it abandons every recogniser of the
// process, the facility's too.
TEST(TesseractRecognizer, AnAbandonedOrLateRecognitionFindsNothing)
{
    const QImage page =
        render({{QStringLiteral("Open the settings window"), QRect(60, 50, 1000, 70)},
                {QStringLiteral("and check the network"), QRect(60, 150, 1000, 70)},
                {QStringLiteral("before you send the report"), QRect(60, 250, 1000, 70)}},
               QStringLiteral("DejaVu Sans"));
    TesseractRecognizer inTime;
    EXPECT_EQ(inTime.recognize(page).size(), 3u);
    TesseractRecognizer late(std::chrono::milliseconds(1));
    EXPECT_TRUE(late.recognize(page).empty());
    TesseractRecognizer quitting;
    abandonTextRecognition();
    EXPECT_TRUE(quitting.recognize(page).empty());
    EXPECT_TRUE(inTime.recognize(page).empty());
}

} // namespace
} // namespace quillon::platform
