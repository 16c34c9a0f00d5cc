// The shared components: the palette's light and dark values, key-cap text, the thumbnail cache.

#include "core/VirtualTime.h"
#include "core/ScopedOverride.h"
#include "platform/sim/SimWorkspace.h"
#include "tests/support/RunTask.h"
#include "ui/components/AppIcon.h"
#include "ui/components/ThumbCache.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/KeyText.h"
#include "ui/looks/LineLimit.h"
#include "ui/looks/Palette.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace quillon;
using namespace quillon::ui;

namespace {

TEST(Palette, EachColourTakesItsDarkValueOnlyInADarkAppearance)
{
    const struct
    {
        const char* name;
        DynamicColor colour;
        QRgb light;
        QRgb dark;
    } cases[] = {
        {"canvas", palette::kCanvas, 0xFBFAF8, 0x141415},
        {"ink", palette::kInk, 0x141414, 0xF4F0E8},
        {"accent", palette::kAccent, 0x2E9E5B, 0x45BE76},
        {"field focus border", palette::field::kBorderFocus, 0x7A756C, 0x8E8A82},
        {"community glyph", palette::kCommunityGlyph, 0x000000, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour.resolve(Appearance::light).rgb(), 0xFF000000 | c.light);
        EXPECT_EQ(c.colour.resolve(Appearance::dark).rgb(), 0xFF000000 | c.dark);
        EXPECT_EQ(c.colour.resolve(std::nullopt).rgb(), 0xFF000000 | c.light)
            << "an unknown appearance is light";
    }
    // Exact byte fractions.
    const QColor canvas = palette::kCanvas.resolve(Appearance::light);
    EXPECT_FLOAT_EQ(canvas.redF(), 251 / 255.0f);
    EXPECT_FLOAT_EQ(canvas.alphaF(), 1.0f);
    // The brand is one colour, the middle of its gradient.
    EXPECT_EQ(palette::brand().rgb(), 0xFFFF4B2B);
    EXPECT_EQ(palette::brandGradient().at(1).second, palette::brand());
}

TEST(Palette, TwoWindowsShowOneColourInTheirOwnAppearance)
{
    QWidget lightWindow;
    QWidget darkWindow;
    QPalette dark = darkWindow.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x22));
    darkWindow.setPalette(dark);
    QPalette light = lightWindow.palette();
    light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    lightWindow.setPalette(light);
    EXPECT_EQ(palette::kCanvas.in(darkWindow).rgb(), 0xFF141415);
    EXPECT_EQ(palette::kCanvas.in(lightWindow).rgb(), 0xFFFBFAF8);
}

// Figures that change while they are shown (a recording's time, a count, the insights' totals)
// keep their width only if every digit has the same advance. Qt 6.4 cannot ask a font for its
// tabular figures, so the interface font must draw them so by default: the one in use here does,
// at every size and weight the figures are set in.
TEST(Fonts, TheInterfaceFontDrawsEveryDigitAtOneAdvance)
{
    const QString digits = QStringLiteral("0123456789");
    for (const double size : {10.0, 12.0, 13.0, 20.0, 34.0}) {
        for (const QFont::Weight weight :
             {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
            SCOPED_TRACE(::testing::Message() << size << " points, weight " << int(weight));
            const QFontMetricsF metrics(systemFont(size, weight));
            const double zero = metrics.horizontalAdvance(u'0');
            for (const QChar digit : digits)
                EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(digit), zero) << digit.toLatin1();
            // And so does a figure as a whole: "1:11" is as wide as "0:00".
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("1:11")),
                             metrics.horizontalAdvance(QStringLiteral("0:00")));
        }
    }
}

TEST(KeyText, KeyNamesAreFoundLongestFirstAtAsciiWordBoundaries)
{
    using keytext::Part;
    const struct
    {
        const char* name;
        QString sentence;
        QStringList keys;
        std::vector<Part> parts;
    } cases[] = {
        {"a key inside a sentence",
         "Hold fn to talk",
         {"fn"},
         {{"Hold ", false}, {"fn", true}, {" to talk", false}}},
        {"glued to letters or digits is no key",
         "fnord xfn fn2",
         {"fn"},
         {{"fnord xfn fn2", false}}},
        {"next to punctuation it is",
         "(fn) fn.",
         {"fn"},
         {{"(", false}, {"fn", true}, {") ", false}, {"fn", true}, {".", false}}},
        {"next to non-ASCII it is",
         "按fn说话",
         {"fn"},
         {{"按", false}, {"fn", true}, {"说话", false}}},
        {"the longest key wins", "Press ⌥⌘R", {"R", "⌥⌘R"}, {{"Press ", false}, {"⌥⌘R", true}}},
        {"empty keys and duplicates are ignored", "fn", {"", "fn", "fn"}, {{"fn", true}}},
        {"an empty sentence has no parts", "", {"fn"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keytext::parts(c.sentence, c.keys), c.parts);
    }
}

// The key, font and cap size the wrapping tables measure their lines with.
const QString kWrappedKey = QStringLiteral("Right Ctrl");
constexpr int kWrappingSize = 12;

QFont wrappingFont()
{
    QFont font;
    font.setPixelSize(kWrappingSize);
    return font;
}

double widthOf(const keytext::Line& line)
{
    return keytext::lineWidth(line, wrappingFont(), keytext::CapStyle::dark, kWrappingSize);
}

// Lines break where text may break and never inside a key or between a key and what it touches;
// the widths come from the pieces themselves, so the table holds for any font.
TEST(KeyText, WrappedLinesBreakOnlyWhereTextMayAndKeepKeysWithTheirNeighbours)
{
    using keytext::Line;
    using keytext::Part;
    const QString key = kWrappedKey;
    const QFont font = wrappingFont();
    struct Case
    {
        const char* name;
        QString sentence;
        double width;
        std::vector<Line> lines;
    };
    const std::vector<Case> cases = {
        {"a key ends the first line and its space goes",
         "Hold Right Ctrl to talk",
         widthOf({{"Hold ", false}, {key, true}}),
         {{{"Hold ", false}, {key, true}}, {{"to talk", false}}}},
        {"brackets stay with the key they touch",
         "Press (Right Ctrl) now",
         widthOf({{"Press ", false}}),
         {{{"Press", false}}, {{"(", false}, {key, true}, {")", false}}, {{"now", false}}}},
        {"CJK text breaks between its characters",
         QStringLiteral("按住Right Ctrl说话"),
         widthOf({{QStringLiteral("按住"), false}}),
         {{{QStringLiteral("按"), false}},
          {{QStringLiteral("住"), false}, {key, true}, {QStringLiteral("说"), false}},
          {{QStringLiteral("话"), false}}}},
        {"room for everything gives one line without its trailing spaces",
         "Hold on  ",
         1000,
         {{{"Hold on", false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keytext::wrappedLines(c.sentence, {key}, font, keytext::CapStyle::dark,
                                        kWrappingSize, c.width),
                  c.lines);
    }
}

// Lines beyond the most are dropped, and the last one kept is shortened from its end, a cap or a
// character at a time, until the ellipsis fits after it; lines within the most stay as they are.
TEST(KeyText, KeptLinesEndTheLastOneKeptWithAnEllipsisThatFits)
{
    using keytext::Line;
    using keytext::Part;
    const QString key = kWrappedKey;
    const QFont font = wrappingFont();
    const Line first = {{"Hold ", false}, {key, true}};
    const Line second = {{"and speak", false}};
    const Line third = {{"then let go", false}};
    const Part ellipsis{QStringLiteral("…"), false};
    const double room = std::max({widthOf(first), widthOf(second), widthOf(third)});
    struct Case
    {
        const char* name;
        std::vector<Line> lines;
        int most;
        double width;
        std::vector<Line> kept;
    };
    const std::vector<Case> cases = {
        {"within the most: as they are", {first, second}, 2, room, {first, second}},
        {"no most: as they are", {first, second, third}, 0, room, {first, second, third}},
        {"room for the ellipsis: it follows the last line kept",
         {first, second, third},
         2,
         widthOf(second) + widthOf({ellipsis}),
         {first, {{QStringLiteral("and speak…"), false}}}},
        {"no room: the line loses characters, and the space before them",
         {first, second, third},
         2,
         widthOf({{"and", false}}) + widthOf({ellipsis}),
         {first, {{QStringLiteral("and…"), false}}}},
        {"a key that leaves no room goes whole",
         {second, first, third},
         2,
         widthOf({{"Hold", false}}) + widthOf({ellipsis}) + 1,
         {second, {{QStringLiteral("Hold…"), false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Line> kept = keytext::keptLines(
            c.lines, c.most, font, keytext::CapStyle::dark, kWrappingSize, c.width);
        EXPECT_EQ(kept, c.kept);
        if (!kept.empty()) {
            EXPECT_LE(widthOf(kept.back()), c.width);
        }
    }
}

// A text kept to its most lines shows as many of its own lines, the last one cut with an
// ellipsis inside the width; a text that fits is left as it is, and given lines beyond the most
// join the last one kept.
TEST(LineLimit, ATextKeptToItsLinesEndsTheLastOneWithAnEllipsis)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    const QString sentence = QStringLiteral(
        "Quillon noticed that you corrected a word after the paste and learned it for the next "
        "dictation, so you will not need to correct it again");
    const double width = metrics.horizontalAdvance(sentence) / 3.5;
    const auto linesOf = [&](const QString& text) {
        return std::lround(
            metrics.boundingRect(QRectF(0, 0, width, 1e4), Qt::TextWordWrap, text).height() /
            metrics.lineSpacing());
    };
    struct Case
    {
        const char* name;
        QString text;
        int most;
        long lines;
        // What is shown; none: the text cut with an ellipsis.
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {"four lines into two", sentence, 2, 2, std::nullopt},
        {"four lines into three", sentence, 3, 3, std::nullopt},
        {"four lines within six", sentence, 6, 4, sentence},
        {"three given lines into two", QStringLiteral("one\ntwo\nthree"), 2, 2,
         QStringLiteral("one") + QChar::LineSeparator + QStringLiteral("two three")},
        {"a short text", QStringLiteral("Pasted"), 1, 1, QStringLiteral("Pasted")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString kept = keptToLines(c.text, font, width, c.most, QTextOption::WordWrap);
        EXPECT_EQ(linesOf(kept), c.lines) << kept.toStdString();
        if (c.shown) {
            EXPECT_EQ(kept, *c.shown);
        } else {
            EXPECT_TRUE(kept.endsWith(QStringLiteral("…"))) << kept.toStdString();
            EXPECT_TRUE(c.text.startsWith(kept.chopped(1))) << "the text's own beginning";
        }
    }
}

TEST(KeyText, WidthsMeasuresAndBaselines)
{
    // Each cap adds 2 × max(round(0.3 × size), 3) + 2.
    EXPECT_EQ(keytext::keyCapWidth("Hold fn, then fn", {"fn"}, 13), 2 * (2 * 4 + 2));
    EXPECT_EQ(keytext::keyCapWidth("Hold fn", {"fn"}, 5), 2 * 3 + 2)
        << "the margin is never below 3";
    EXPECT_EQ(keytext::keyCapWidth("nothing here", {"fn"}, 13), 0);
    EXPECT_EQ(keytext::keyCapWidth("", {"fn"}, 13), 0);

    const keytext::CapMetrics at13 = keytext::capMetrics(13);
    EXPECT_EQ(at13.labelSize, 9);
    EXPECT_EQ(at13.margin, 4);
    EXPECT_EQ(at13.depth, 1);
    EXPECT_EQ(at13.height, 13);
    EXPECT_EQ(at13.faceHeight, 12);
    EXPECT_EQ(at13.radius, 3);
    EXPECT_EQ(keytext::capMetrics(6).depth, 1) << "the depth is never below 1";

    const struct
    {
        double size;
        int drop;
    } baselines[] = {{11.9, 0}, {12, 1}, {19.9, 1}, {20, 2}};
    for (const auto& b : baselines)
        EXPECT_EQ(keytext::baselineDrop(b.size), b.drop) << b.size;
}

TEST(KeyText, CapsAreCachedPerNameSizeAndStyle)
{
    using keytext::CapStyle;
    EXPECT_EQ(keytext::cacheKey("fn", 13, CapStyle::light), "fn|13.0|light");
    EXPECT_EQ(keytext::cacheKey("fn", 12.5, CapStyle::accent), "fn|12.5|accent");
    const std::size_t before = keytext::cachedCapCount();
    const QImage light = keytext::keyCapImage("fn", CapStyle::light, 13);
    EXPECT_EQ(light.height(), 13);
    EXPECT_EQ(light.width(), 2 * 4 + int(std::ceil(QFontMetricsF([] {
                                                       QFont f;
                                                       f.setPixelSize(9);
                                                       f.setWeight(QFont::DemiBold);
                                                       return f;
                                                   }())
                                                       .horizontalAdvance("fn"))));
    keytext::keyCapImage("fn", CapStyle::light, 13);
    EXPECT_EQ(keytext::cachedCapCount(), before + 1);
    const QImage dark = keytext::keyCapImage("fn", CapStyle::dark, 13);
    keytext::keyCapImage("fn", CapStyle::light, 20);
    EXPECT_EQ(keytext::cachedCapCount(), before + 3);
    // The face of a light cap is white, of a dark one #34343A; the bottom band is the base.
    EXPECT_EQ(QColor(light.pixel(light.width() / 2, 2)).rgb(), 0xFFFFFFFF);
    EXPECT_EQ(QColor(dark.pixel(1 + dark.width() / 8, 6)).rgb(), 0xFF34343A);
    EXPECT_EQ(QColor(light.pixel(light.width() / 2, 12)).rgb(), 0xFFD6D1C8);
}

class ThumbCacheTest : public ::testing::Test
{
protected:
    QString picture(const QString& name, QSize size, QColor colour = Qt::red)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_dir.path() + '/' + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    std::optional<QImage> load(ThumbCache& cache, const QString& path, int pixels)
    {
        auto outcome = quillon::testing::runInVirtualTime(m_time, cache.thumbnail(path, pixels));
        return outcome->get();
    }
    QTemporaryDir m_dir;
    VirtualTime m_time;
};

TEST_F(ThumbCacheTest, ThumbnailsAreKeptByPathAndPixelsAndDecodedSmall)
{
    EXPECT_EQ(ThumbCache::pixelSize(54, 36), 135);
    EXPECT_EQ(ThumbCache::pixelSize(400, 250), 1000);
    EXPECT_EQ(ThumbCache::key("/tmp/3.jpg", 135), "/tmp/3.jpg#135");

    ThumbCache cache;
    const QString path = picture("3.png", {1200, 600});
    const std::optional<QImage> first = load(cache, path, 135);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 135);
    EXPECT_NEAR(first->height(), 67.5, 1);
    // A second view of the same file and size does not touch the file.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(load(cache, path, 135));
    EXPECT_FALSE(load(cache, path, 1000)) << "another size is another entry";
    EXPECT_EQ(cache.size(), 1) << "a file that cannot be read is not kept";
}

TEST_F(ThumbCacheTest, MoreThanFourHundredEntriesEmptyTheCache)
{
    ThumbCache cache;
    const QString path = picture("1.png", {8, 8});
    for (int pixels = 1; pixels <= 400; ++pixels)
        ASSERT_TRUE(load(cache, path, pixels));
    EXPECT_EQ(cache.size(), 400);
    load(cache, path, 401);
    EXPECT_EQ(cache.size(), 401) << "with 400 the new one is simply added";
    load(cache, path, 402);
    EXPECT_EQ(cache.size(), 1) << "with 401 the next new one empties the cache first";
    load(cache, path, 402);
    EXPECT_EQ(cache.size(), 1);
}

TEST(ShotThumb, AMissingFileShowsThePlaceholderAndAPictureFillsOrFits)
{
    ThumbCache thumbnails;
    const ScopedOverride<ThumbCache> thumbnailsInPlace(thumbnails);
    QTemporaryDir dir;
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString path = dir.path() + "/1.png";
    ASSERT_TRUE(wide.save(path));

    ShotThumb missing(dir.path() + "/9.png", {60, 60}, ShotThumb::Mode::fit);
    ShotThumb fit(path, {60, 60}, ShotThumb::Mode::fit);
    ShotThumb fill(path, {60, 60}, ShotThumb::Mode::fill);
    for (ShotThumb* view : {&missing, &fit, &fill})
        view->show();
    QElapsedTimer clock;
    clock.start();
    while ((!fit.image() || !fill.image()) && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(fit.image() && fill.image());
    const QColor placeholder = palette::kFill.in(fit);
    const auto at = [](ShotThumb& view, int x, int y) {
        return QColor(view.grab().toImage().pixel(x, y));
    };
    EXPECT_EQ(at(missing, 30, 30), placeholder);
    // Fitted, the wide picture leaves the placeholder above and below it; filling, it covers all.
    EXPECT_EQ(at(fit, 30, 10), placeholder);
    EXPECT_EQ(at(fit, 30, 30).blue(), 255);
    EXPECT_EQ(at(fill, 30, 10).blue(), 255);
}

TEST(AppIcon, AnApplicationShowsItsOwnIconAndEveryLookupIsKeptForTheRun)
{
    QTemporaryDir folder;
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(0x12, 0x34, 0x56));
    const QString file = folder.path() + "/editor.png";
    ASSERT_TRUE(picture.save(file));
    platform::sim::SimWorkspace workspace;
    platform::ScopedWorkspace useIt(workspace);
    workspace.install("org.example.IconEditor", "/apps/org.example.IconEditor.desktop");
    workspace.setIcon("/apps/org.example.IconEditor.desktop", file);
    workspace.install("org.example.NoIcon", "/apps/org.example.NoIcon.desktop");

    const auto centre = [](const QIcon& icon) {
        return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(centre(AppIcon::icon(QStringLiteral("org.example.IconEditor"))),
              QColor(0x12, 0x34, 0x56));
    // Kept: the application going away does not change what this run shows.
    workspace.uninstall("org.example.IconEditor");
    EXPECT_EQ(centre(AppIcon::icon(QStringLiteral("org.example.IconEditor"))),
              QColor(0x12, 0x34, 0x56));
    // No icon of its own, an unknown application and no id: the generic icon, never none.
    for (const std::optional<QString>& id :
         {std::optional<QString>("org.example.NoIcon"), std::optional<QString>("org.example.Gone"),
          std::optional<QString>()}) {
        const QIcon icon = AppIcon::icon(id);
        EXPECT_FALSE(icon.isNull());
        EXPECT_NE(centre(icon), QColor(0x12, 0x34, 0x56));
    }
    // Installed later, it still shows the generic icon until the next start.
    workspace.install("org.example.Gone", "/apps/org.example.IconEditor.desktop");
    workspace.setIcon("/apps/org.example.IconEditor.desktop", file);
    EXPECT_NE(centre(AppIcon::icon(QStringLiteral("org.example.Gone"))), QColor(0x12, 0x34, 0x56));
}

} // namespace
