// The notice symbols on the pill's black: each symbol a notice names has a picture of its own,
// none of them the information icon that stands in for a symbol without one.

#include "pill/PillSymbols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

QImage noticeIcon(const QString& symbol)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    drawNoticeIcon(painter, QPointF(10, 10), symbol);
    return image;
}

int inkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qGray(image.pixel(x, y)) > 100 ? 1 : 0;
    return inked;
}

TEST(PillSymbols, EveryNamedNoticeSymbolHasAPictureOfItsOwn)
{
    const QString named[] = {"exclamationmark.triangle.fill",
                             "doc.on.clipboard",
                             "person.crop.circle.badge.exclamationmark",
                             "arrow.uturn.backward.circle.fill",
                             "photo.on.rectangle",
                             "mic.fill",
                             "text.book.closed.fill",
                             "keyboard",
                             "camera.fill"};
    const QImage standIn = noticeIcon(QStringLiteral("no.such.symbol"));
    ASSERT_GT(inkedPixels(standIn), 0);
    std::vector<QImage> drawn;
    for (const QString& symbol : named) {
        SCOPED_TRACE(symbol.toStdString());
        const QImage image = noticeIcon(symbol);
        EXPECT_GT(inkedPixels(image), 12) << "hardly anything drawn";
        EXPECT_NE(image, standIn) << "drawn as the stand-in for an unknown symbol";
        for (std::size_t other = 0; other < drawn.size(); ++other)
            EXPECT_NE(image, drawn[other]) << "the same picture as " << named[other].toStdString();
        drawn.push_back(image);
    }
}

// The filled symbols are filled: the warning triangle is ink in its lower body around its mark,
// the clipboard is an outline, clear in its middle.
TEST(PillSymbols, FilledSymbolsAreFilledAndOutlinedOnesAreNot)
{
    const QImage triangle = noticeIcon(QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_GT(qGray(triangle.pixel(6, 14)), 150) << "the triangle's body";
    EXPECT_LT(qGray(triangle.pixel(10, 9)), 100) << "the exclamation mark cut into it";
    const QImage clipboard = noticeIcon(QStringLiteral("doc.on.clipboard"));
    EXPECT_LT(qGray(clipboard.pixel(7, 12)), 100) << "between the clipboard's lines";
}

} // namespace
} // namespace quillon::pill
