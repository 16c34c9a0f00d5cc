#include "tests/apps/WindowControls.h"

#include "platform/TextRecognition.h"
#include "platform/linux/TesseractRecognizer.h"
#include "tests/apps/RealDictation.h"
#include "tests/support/EventLoopWaits.h"

#include <QImage>

namespace quillon::testing {

namespace {

// Small interface text reads better enlarged.
constexpr int kScale = 2;
// The pointer rests on a control a moment before the click, as a hand's does: a move and a
// click sent at once left the tray icon's menu shut.
constexpr int kPointerRestMs = 300;
// Room above and below a line's letters when a part of it is read again.
constexpr int kLineMargin = 4;
// A window read again in columns is read in this many across, each overlapping the next by half.
constexpr int kColumnsAcross = 4;

std::vector<platform::RecognizedLine> recognized(const QImage& image, Reading reading)
{
    if (reading == Reading::everyScript)
        return platform::recognizeTextLines(image);
    static platform::TesseractRecognizer simplifiedChinese(
        platform::TesseractRecognizer::kRecognitionLimit, "chi_sim+eng");
    return platform::inReadingOrder(simplifiedChinese.recognize(image));
}

std::vector<ShownLine> linesOf(const QImage& shot, const QPoint& origin,
                               Reading reading = Reading::everyScript)
{
    std::vector<ShownLine> lines;
    if (shot.isNull())
        return lines;
    for (const platform::RecognizedLine& line : recognized(
             shot.scaled(shot.size() * kScale, Qt::KeepAspectRatio, Qt::SmoothTransformation),
             reading)) {
        const QRectF place(line.rect.topLeft() / kScale, line.rect.size() / kScale);
        lines.push_back({line.text.simplified(), place.toAlignedRect().translated(origin)});
    }
    return lines;
}

QString withoutSpaces(const QString& text)
{
    return QString(text).remove(u' ');
}

bool shows(const QRect& area, const QString& words)
{
    for (const ShownLine& line : linesOf(screenArea(area), area.topLeft()))
        if (holds(line, words))
            return true;
    return false;
}

constexpr int kDarkGray = 64;

// A part of the image filled dark: its bounds and how many of its pixels are dark.
struct DarkRegion
{
    QRect bounds;
    qint64 pixels = 0;
};

// The dark pixels joined side by side to the one at `start`, each marked as seen.
DarkRegion darkRegionFrom(const QImage& image, QPoint start, std::vector<bool>& seen)
{
    const auto index = [&](QPoint at) { return std::size_t(at.y()) * image.width() + at.x(); };
    DarkRegion region{.bounds = QRect(start, QSize(1, 1))};
    std::vector<QPoint> open{start};
    seen[index(start)] = true;
    while (!open.empty()) {
        const QPoint at = open.back();
        open.pop_back();
        ++region.pixels;
        region.bounds |= QRect(at, QSize(1, 1));
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint next = at + step;
            if (image.rect().contains(next) && !seen[index(next)] &&
                qGray(image.pixel(next)) < kDarkGray) {
                seen[index(next)] = true;
                open.push_back(next);
            }
        }
    }
    return region;
}

// The places of the image filled dark, at least as big as a button and mostly dark within
// their bounds (the letters of a dark heading are neither).
std::vector<QRect> darkControls(const QImage& image)
{
    constexpr QSize kSmallest{48, 20};
    constexpr double kLeastDarkShare = 0.6;
    std::vector<bool> seen(std::size_t(image.width()) * std::size_t(image.height()), false);
    std::vector<QRect> controls;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[std::size_t(y) * image.width() + x] || qGray(image.pixel(x, y)) >= kDarkGray)
                continue;
            const DarkRegion region = darkRegionFrom(image, QPoint(x, y), seen);
            const QRect& bounds = region.bounds;
            if (bounds.width() >= kSmallest.width() && bounds.height() >= kSmallest.height() &&
                double(region.pixels) / (qint64(bounds.width()) * bounds.height()) >=
                    kLeastDarkShare)
                controls.push_back(bounds);
        }
    }
    return controls;
}

// The narrowest part of the line that still reads as holding the words: its left edge moved
// right, then its right edge moved left, each as far as the words stay readable.
QRect narrowedTo(const QRect& line, const QString& words)
{
    const QRect area = line.adjusted(0, -kLineMargin, 0, kLineMargin);
    int from = area.left();
    for (int low = area.left(), high = area.right(); low <= high;) {
        const int middle = (low + high) / 2;
        if (shows(QRect(QPoint(middle, area.top()), area.bottomRight()), words)) {
            from = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    int to = area.right();
    for (int low = from, high = area.right(); low <= high;) {
        const int middle = (low + high) / 2;
        if (shows(QRect(QPoint(from, area.top()), QPoint(middle, area.bottom())), words)) {
            to = middle;
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return QRect(QPoint(from, line.top()), QPoint(to, line.bottom()));
}

// The place cut into kColumnsAcross columns across, each overlapping the next by half: text
// recognition may read a line of a sidebar and the line of the pane beside it as one, and lose a
// word of either, which it does not in a column read on its own.
std::vector<QRect> overlappingColumns(const QRect& place)
{
    std::vector<QRect> columns;
    const int width = place.width() / kColumnsAcross;
    for (int left = place.left(); width > 1 && left + width <= place.right() + 1; left += width / 2)
        columns.emplace_back(left, place.top(), width, place.height());
    return columns;
}

} // namespace

bool holds(const ShownLine& line, const QString& words)
{
    return withoutSpaces(line.text).contains(withoutSpaces(words));
}

std::vector<ShownLine> linesShownIn(const QString& window, Reading reading)
{
    const QRect place = windowGeometry(window);
    return place.isEmpty() ? std::vector<ShownLine>()
                           : linesOf(screenArea(place), place.topLeft(), reading);
}

std::optional<QRect> placeOfWordsIn(const ShownLine& line, const QString& words)
{
    if (withoutSpaces(line.text) == withoutSpaces(words))
        return line.place;
    if (holds(line, words))
        return narrowedTo(line.place, words);
    return std::nullopt;
}

std::optional<QRect> placeOfWords(const QString& window, const QString& words)
{
    const auto placeAmong = [&](const std::vector<ShownLine>& lines) -> std::optional<QRect> {
        for (const ShownLine& line : lines)
            if (const std::optional<QRect> place = placeOfWordsIn(line, words))
                return place;
        return std::nullopt;
    };
    if (const std::optional<QRect> found = placeAmong(linesShownIn(window)))
        return found;
    const QRect place = windowGeometry(window);
    // Text recognition takes a dark filled control (an ink button) for a picture and skips its
    // light words: each such control is read on its own.
    const QImage shot = screenArea(place);
    for (const QRect& control : darkControls(shot)) {
        if (const std::optional<QRect> found =
                placeAmong(linesOf(shot.copy(control), place.topLeft() + control.topLeft())))
            return found;
    }
    for (const QRect& column : overlappingColumns(place)) {
        if (const std::optional<QRect> found =
                placeAmong(linesOf(screenArea(column), column.topLeft())))
            return found;
    }
    return std::nullopt;
}

bool showsInAColumn(const QString& window, const QString& words, Reading reading)
{
    for (const QRect& column : overlappingColumns(windowGeometry(window))) {
        QString read;
        for (const ShownLine& line : linesOf(screenArea(column), column.topLeft(), reading))
            read += line.text;
        if (holds({.text = read}, words))
            return true;
    }
    return false;
}

void clickAt(const QRect& place)
{
    const QPoint centre = place.center();
    toolOutput(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                QString::number(centre.y())});
    runEventLoopFor(kPointerRestMs);
    toolOutput(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace quillon::testing
