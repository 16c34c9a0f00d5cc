// The pill and the result card read from the right in an Arabic or Hebrew interface: their rows
// start at the right edge, icons before the text and buttons after it as a reader of the language
// meets them, and the Arabic words are drawn joined. In English they read from the left.

#include "pill/PillView.h"

#include "diagnostics/interface/PillPreview.h"

#include "core/Files.h"
#include "input/Shortcuts.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "ui/resultcard/ResultCard.h"
#include "ui/resultcard/ResultCardRows.h"
#include "ui/resultcard/ResultCardView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("he")};
const QSize kBottomPanel(600, 140);
const QSize kSidePanel(380, 200);
// Past every entrance and every bubble's transition.
constexpr double kSettled = 5;
// Pieces of a row stand further apart than the letters and words inside one.
constexpr double kPieceGap = 5;
// How far a glyph's ink may stand inside its advance.
constexpr double kBearing = 3;

// The interface in one language while it lives: the source tree's table, and the direction the
// application lays out in for it, as the program sets it when the language changes.
class InterfaceIn
{
public:
    explicit InterfaceIn(const QString& language)
        : m_before(QGuiApplication::layoutDirection())
    {
        m_tables.folders = QStringList{QStringLiteral(QUILLON_SOURCE_ROOT "/resources/i18n")};
        m_tables.preferredLanguages = QStringList{language};
        QGuiApplication::setLayoutDirection(layoutDirectionOf(language));
    }
    ~InterfaceIn() { QGuiApplication::setLayoutDirection(m_before); }
    bool rightToLeft() const { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }

private:
    LocalisationHooks m_tables;
    Qt::LayoutDirection m_before;
};

QFont pillFont(int size)
{
    QFont made;
    made.setPixelSize(size);
    made.setWeight(QFont::Medium);
    return made;
}

// The pill as its window shows it, at rest.
QImage drawnPill(PillView& view, QSize panel)
{
    view.resize(panel);
    view.animate(0, true);
    view.animate(kSettled, true);
    return view.grab().toImage();
}

// Text, icons and bright buttons on the pill's black: not the faint border or a button's disc.
bool pillInk(const QColor& pixel)
{
    return pixel.alpha() > 128 && pixel.lightness() > 100;
}

bool recordingRed(const QColor& pixel)
{
    return pixel.alpha() > 128 && pixel.red() > 180 && pixel.green() < 130 && pixel.blue() < 140;
}

bool green(const QColor& pixel)
{
    return pixel.alpha() > 128 && pixel.green() > 150 && pixel.red() < 120 && pixel.blue() < 140;
}

// Measures a row from its leading edge: the right one in a right-to-left interface.
class Row
{
public:
    Row(const QImage& image, const QRectF& box, bool rightToLeft)
        : m_image(image)
        , m_box(box)
        , m_rightToLeft(rightToLeft)
    {
    }

    // How far the column's far side lies from the leading edge, in points.
    double fromLeading(int x) const
    {
        return m_rightToLeft ? m_box.right() - x : x + 1 - m_box.left();
    }
    double fromTrailing(int x) const { return m_box.width() - fromLeading(x) + 1; }

    // The leading distances of the columns that hold a pixel of the kind between the rows.
    std::vector<double> columns(const std::function<bool(const QColor&)>& kind, double top,
                                double bottom) const
    {
        std::vector<double> found;
        const int left = int(std::ceil(m_box.left() + 1));
        const int right = int(std::floor(m_box.right() - 1));
        for (int x = left; x < right; ++x) {
            for (int y = int(std::ceil(top)); y < int(bottom); ++y) {
                if (kind(m_image.pixelColor(x, y))) {
                    found.push_back(fromLeading(x));
                    break;
                }
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<double> columns(const std::function<bool(const QColor&)>& kind) const
    {
        return columns(kind, m_box.top() + 3, m_box.bottom() - 3);
    }

private:
    const QImage& m_image;
    QRectF m_box;
    bool m_rightToLeft;
};

struct Piece
{
    double start; // leading distance of its first column
    double end;   // leading distance of its last column
};

// The ink of a row as pieces set apart by more than a word space.
std::vector<Piece> pieces(const std::vector<double>& columns)
{
    std::vector<Piece> found;
    for (const double column : columns) {
        if (found.empty() || column - found.back().end > kPieceGap)
            found.push_back({column, column});
        else
            found.back().end = column;
    }
    return found;
}

double middle(const std::vector<double>& columns)
{
    return columns.empty() ? -1 : (columns.front() + columns.back()) / 2;
}

// One of the pill's rows: where the middle of its leading icon stands, where its text starts and,
// with a button at its end, how far that ends from the trailing edge.
struct RowCase
{
    const char* label;
    std::function<PillModel()> model;
    QSize panel;
    // The capsule at the bottom, else the bubble.
    bool inShape;
    std::optional<double> iconMiddle;
    double textStart;
    std::optional<double> buttonEnd;
};

PillModel noticeModel(const QString& text, PillDock dock, const QString& action)
{
    PillModel model;
    model.phase = PillPhase::notice(text);
    model.noticeIcon = QStringLiteral("camera.fill");
    model.noticeAction = action;
    model.noticeProminent = true;
    model.dock = dock;
    return model;
}

const std::vector<RowCase>& rowCases()
{
    static const std::vector<RowCase> cases = {
        {"the start button: its dot, then its text",
         [] {
             PillModel model;
             model.hovering = true;
             return model;
         },
         kBottomPanel, true, 15 + 4.5, 15 + 9 + 7, std::nullopt},
        {"preparing: the spinner, then the text",
         [] {
             PillModel model;
             model.phase = PillPhase::starting();
             return model;
         },
         kBottomPanel, true, 15 + 6.5, 15 + 13 + 8, std::nullopt},
        {"done: the check, then the text",
         [] {
             PillModel model;
             model.phase = PillPhase::done(L(QStringLiteral("card.copied")));
             return model;
         },
         kBottomPanel, true, 15 + 7.5, 15 + 15 + 7, std::nullopt},
        {"a notice: its icon, its text, its button at the end",
         [] {
             return noticeModel(L(QStringLiteral("paste.missed")), PillDock::bottom,
                                L(QStringLiteral("tip.gotIt")));
         },
         kBottomPanel, true, 12 + 7, 12 + 14 + 8, 12},
        {"the caption above the recording pill: the camera, then the text",
         [] {
             PillModel model;
             model.phase = PillPhase::recording();
             model.captureCaption = L(QStringLiteral("card.copied"));
             return model;
         },
         kBottomPanel, false, 11 + 6.5, 11 + 13 + 5, std::nullopt},
        {"a notice's bubble beside the right pill: its text, its button at the end",
         [] {
             return noticeModel(L(QStringLiteral("card.copied")), PillDock::right,
                                L(QStringLiteral("tip.gotIt")));
         },
         kSidePanel, false, std::nullopt, 11, 6},
        {"a notice's bubble beside the left pill: its text, its button at the end",
         [] {
             return noticeModel(L(QStringLiteral("card.copied")), PillDock::left,
                                L(QStringLiteral("tip.gotIt")));
         },
         kSidePanel, false, std::nullopt, 11, 6},
    };
    return cases;
}

TEST(PillDirection, EachRowStartsAtTheLeadingEdgeOfTheInterfaceLanguage)
{
    for (const QString& language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        const InterfaceIn interface(language);
        for (const RowCase& c : rowCases()) {
            SCOPED_TRACE(c.label);
            PillModel model = c.model();
            PillView view(model);
            const QImage image = drawnPill(view, c.panel);
            const PillLayout layout = view.currentLayout();
            const Row row(image, c.inShape ? layout.shape : layout.bubble, interface.rightToLeft());
            const std::vector<double> ink = row.columns(pillInk);
            const std::vector<Piece> found = pieces(ink);
            ASSERT_GE(found.size(), c.iconMiddle ? 2u : 1u);
            const Piece text = found[c.iconMiddle ? 1 : 0];
            if (c.iconMiddle) {
                EXPECT_NEAR((found[0].start + found[0].end) / 2, *c.iconMiddle, 1.5)
                    << "the icon leads";
            }
            EXPECT_GE(text.start, c.textStart - 1) << "the text starts after the icon";
            EXPECT_LE(text.start, c.textStart + kBearing) << "the text starts at its leading edge";
            if (c.buttonEnd) {
                const double width = c.inShape ? layout.shape.width() : layout.bubble.width();
                EXPECT_NEAR(width - ink.back(), *c.buttonEnd, 1.5) << "the button ends the row";
            }
        }
    }
}

// The words before the key stand at the leading edge, the key's cap after them.
TEST(PillDirection, AKeyCapStandsWhereTheSentenceNamesIt)
{
    const QColor capFace(0x34343A);
    for (const QString& language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        const InterfaceIn interface(language);
        const QString key = input::shortcuts().talk().displayText();
        PillModel model;
        model.hovering = true;
        model.hint = L(QStringLiteral("pill.hint.fn"), {key});
        PillView view(model);
        const QImage image = drawnPill(view, kBottomPanel);
        const QRectF bubble = view.currentLayout().bubble;
        const Row row(image, bubble, interface.rightToLeft());
        const std::vector<double> cap =
            row.columns([&](const QColor& pixel) { return pixel.rgb() == capFace.rgb(); },
                        bubble.top(), bubble.bottom());
        ASSERT_FALSE(cap.empty());
        const QString before = model.hint.left(model.hint.indexOf(key));
        const double words = QFontMetricsF(pillFont(12)).horizontalAdvance(before);
        EXPECT_NEAR(cap.front(), 11 + words, kBearing);
    }
}

// A notice on two lines: each line starts at the leading edge, the short last one too.
TEST(PillDirection, EveryLineOfAWrappedNoticeStartsAtTheLeadingEdge)
{
    for (const QString& language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        const InterfaceIn interface(language);
        for (const bool withKey : {false, true}) {
            SCOPED_TRACE(withKey ? "naming the talk key" : "plain");
            const QString sentence = withKey ? L(QStringLiteral("nudge.typing"),
                                                 {input::shortcuts().talk().displayText()})
                                             : L(QStringLiteral("card.editHint"));
            PillModel model = noticeModel(sentence + u' ' + L(QStringLiteral("paste.missed")),
                                          PillDock::bottom, QString());
            model.noticeWrap = true;
            PillView view(model);
            const QImage image = drawnPill(view, kBottomPanel);
            const QRectF shape = view.currentLayout().shape;
            // The box is as high as its two lines, with 8 points above and below them.
            const double top = shape.top() + 8;
            const double spacing = (shape.height() - 16) / 2;
            ASSERT_GT(spacing, QFontMetricsF(pillFont(13)).lineSpacing() - 1) << "two lines";
            const Row row(image, shape, interface.rightToLeft());
            for (int line = 0; line < 2; ++line) {
                SCOPED_TRACE(line);
                std::vector<double> ink =
                    row.columns(pillInk, top + line * spacing + 2, top + (line + 1) * spacing - 2);
                // Past the icon, which stands beside both lines.
                ink.erase(ink.begin(), std::find_if(ink.begin(), ink.end(),
                                                    [](double at) { return at > 12 + 14 + 2; }));
                ASSERT_FALSE(ink.empty());
                EXPECT_GE(ink.front(), 34 - 1);
                EXPECT_LE(ink.front(), 34 + kBearing);
            }
        }
    }
}

void press(PillView& view, QPointF at)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
}

// The stop square: the one solid white block of the recording pill.
std::optional<QPoint> stopSquare(const QImage& image, const QRectF& shape)
{
    const auto solid = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (image.pixelColor(x + dx, y + dy).lightness() < 230)
                    return false;
        return true;
    };
    for (int y = int(shape.top()) + 3; y < int(shape.bottom()) - 3; ++y)
        for (int x = int(shape.left()) + 3; x < int(shape.right()) - 3; ++x)
            if (solid(x, y))
                return QPoint(x, y);
    return std::nullopt;
}

// A recording five seconds in, its levels halfway.
PillModel recordingModel()
{
    PillModel model;
    model.phase = PillPhase::recording();
    model.elapsed = 5;
    model.levels = std::vector<double>(kLevelCount, 0.5);
    return model;
}

// The recording row: the cancel button leads with the red dot after it, the stop button ends it,
// and each button acts where it is drawn.
TEST(PillDirection, TheRecordingRowLeadsWithCancelAndEndsWithStop)
{
    for (const QString& language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        const InterfaceIn interface(language);
        PillModel model = recordingModel();
        int stopped = 0, cancelled = 0;
        model.onStop = [&] { ++stopped; };
        model.onCancel = [&] { ++cancelled; };
        PillView view(model);
        const QImage image = drawnPill(view, kBottomPanel);
        const QRectF shape = view.currentLayout().shape;
        const Row row(image, shape, interface.rightToLeft());

        EXPECT_NEAR(middle(row.columns(recordingRed)), 6 + 22 + 10 + 4, 1.5) << "the dot";
        const std::optional<QPoint> stop = stopSquare(image, shape);
        ASSERT_TRUE(stop);
        EXPECT_NEAR(row.fromTrailing(stop->x()), 6 + 11, 3) << "the stop square";

        press(view, *stop);
        EXPECT_EQ(stopped, 1) << "a press on the square stops";
        const double cancelX =
            interface.rightToLeft() ? shape.right() - 6 - 11 : shape.left() + 6 + 11;
        press(view, QPointF(cancelX, stop->y()));
        EXPECT_EQ(cancelled, 1) << "a press on the cross cancels";
        EXPECT_EQ(stopped, 1);
    }
}

// The pill preview's image is drawn in the interface's direction too, though its painter draws
// on an image rather than on the pill's window.
TEST(PillDirection, ThePreviewsRecordingRowLeadsWithItsDot)
{
    for (const QString& language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        const InterfaceIn interface(language);
        PillModel model = recordingModel();
        const QRectF panel(QPointF(0, 0), QSizeF(kBottomPanel));
        PreviewCanvas canvas(panel.size());
        paintPill(canvas.painter(), model, panel);
        const QImage image = canvas.finish();
        const double scale = image.width() / panel.width();
        const QRectF shape = layoutPill(model, panel).shape;
        const QRectF scaled(shape.topLeft() * scale, shape.size() * scale);
        const Row row(image, scaled, interface.rightToLeft());
        EXPECT_NEAR(middle(row.columns(recordingRed)) / scale, 6 + 22 + 10 + 4, 1.5);
    }
}

// The ink of a text drawn alone on a line, at the left of a wide image.
std::vector<double> inkOf(const std::function<void(QPainter&)>& draw)
{
    QImage image(800, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    draw(painter);
    painter.end();
    return Row(image, QRectF(image.rect()), false)
        .columns([](const QColor& pixel) { return pixel.lightness() > 100; }, 0, 60);
}

double extent(const std::vector<double>& columns)
{
    return columns.empty() ? 0 : columns.back() - columns.front() + 1;
}

// The text as the font shapes it, its letters joined.
double shapedWidth(const QString& text, const QFont& font)
{
    return extent(inkOf([&](QPainter& painter) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine().setLineWidth(700);
        layout.endLayout();
        layout.draw(&painter, QPointF(20, 10));
    }));
}

// The text's letters each on its own, not joined.
double unjoinedWidth(const QString& text, const QFont& font)
{
    return extent(inkOf([&](QPainter& painter) {
        painter.setFont(font);
        double x = 20;
        for (const QChar letter : text) {
            painter.drawText(QPointF(x, 40), QString(letter));
            x += QFontMetricsF(font).horizontalAdvance(QString(letter));
        }
    }));
}

// The pill's Arabic text is as wide as the shaped text: its letters are joined.
TEST(PillDirection, TheArabicTextIsDrawnJoined)
{
    const InterfaceIn interface(QStringLiteral("ar"));
    const QString text = L(QStringLiteral("card.copied"));
    const QFont font = pillFont(13);
    const double shaped = shapedWidth(text, font);
    ASSERT_GT(std::abs(unjoinedWidth(text, font) - shaped), 4) << "the fixture tells them apart";

    PillModel model;
    model.phase = PillPhase::done(text);
    PillView view(model);
    const QImage image = drawnPill(view, kBottomPanel);
    const QRectF shape = view.currentLayout().shape;
    const std::vector<Piece> found = pieces(Row(image, shape, true).columns(pillInk));
    ASSERT_GE(found.size(), 2u);
    EXPECT_NEAR(found.back().end - found[1].start + 1, shaped, 1.5);
}

// The result card.

struct Dictation
{
    QString language;
    QString text;
};

const Dictation kDictations[] = {
    {QStringLiteral("en"), QStringLiteral("Hello there, this is the result I dictated.")},
    {QStringLiteral("ar"), QStringLiteral("مرحبًا، هذه هي النتيجة التي أمليتها.")},
    {QStringLiteral("he"), QStringLiteral("שלום, זו התוצאה שהכתבתי.")},
};

struct ShownCard
{
    QTemporaryDir session;
    std::unique_ptr<ui::HostedResultCard> card;
    QImage image;
};

void showCard(ShownCard& shown, const QString& text)
{
    const QString markdown = text + u'\n';
    ASSERT_TRUE(
        writeAtomically(QDir(shown.session.path()).filePath("session.md"), markdown.toUtf8()));
    shown.card = ui::makeResultCard(markdown, shown.session.path(), {}, {.interactive = false});
    ASSERT_TRUE(shown.card);
    shown.card->widget()->show();
    shown.image = shown.card->widget()->grab().toImage();
}

QRect placeIn(const QWidget& widget, const QWidget& card)
{
    return QRect(widget.mapTo(&card, QPoint(0, 0)), widget.size());
}

// The columns of a label's rectangle that hold ink: pixels far from the surface it stands on.
std::vector<double> labelInk(const QImage& image, const QRect& place, bool rightToLeft)
{
    std::map<QRgb, int> colours;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            ++colours[image.pixel(x, y)];
    const QColor surface(std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                             return a.second < b.second;
                         })->first);
    return Row(image, QRectF(place).adjusted(-1, 0, 1, 0), rightToLeft)
        .columns(
            [&](const QColor& pixel) {
                return std::abs(pixel.lightness() - surface.lightness()) > 60;
            },
            place.top(), place.bottom() + 1);
}

// The card mirrors in Arabic and Hebrew: the check leads the header, the close button ends it,
// and the title, the hint and the paragraph start at the right edge of their lines.
TEST(ResultCardDirection, TheHeaderAndTheParagraphReadFromTheLeadingEdge)
{
    for (const Dictation& dictation : kDictations) {
        SCOPED_TRACE(dictation.language.toStdString());
        const InterfaceIn interface(dictation.language);
        ShownCard shown;
        ASSERT_NO_FATAL_FAILURE(showCard(shown, dictation.text));
        QWidget& card = *shown.card->widget();
        const int padding = ui::ResultCardView::kPadding;
        const QRectF body = QRectF(card.rect()).adjusted(padding, padding, -padding, -padding);
        const Row header(shown.image, body, interface.rightToLeft());

        const std::vector<double> check = header.columns(green, body.top(), body.top() + 40);
        EXPECT_NEAR(middle(check), 16 + 7.5, 1.5) << "the check leads";
        for (QAbstractButton* button : card.findChildren<QAbstractButton*>()) {
            if (qobject_cast<QPushButton*>(button))
                continue;
            const QRect place = placeIn(*button, card);
            EXPECT_NEAR(header.fromTrailing(interface.rightToLeft() ? place.left() : place.right()),
                        16, 1.5)
                << "the close button ends it";
        }

        std::vector<const QLabel*> texts;
        for (const QLabel* label : card.findChildren<QLabel*>())
            if (label->isVisibleTo(&card) && !label->text().isEmpty())
                texts.push_back(label);
        ASSERT_GE(texts.size(), 3u) << "the title, the hint and the paragraph";
        for (const QLabel* label : texts) {
            SCOPED_TRACE(label->text().toStdString());
            const QRect place = placeIn(*label, card);
            const std::vector<double> ink = labelInk(shown.image, place, interface.rightToLeft());
            ASSERT_FALSE(ink.empty());
            EXPECT_LE(ink.front(), 1 + kBearing) << "starts at the leading edge of its line";
        }
    }
}

TEST(ResultCardDirection, TheArabicTitleIsDrawnJoined)
{
    const InterfaceIn interface(QStringLiteral("ar"));
    ShownCard shown;
    ASSERT_NO_FATAL_FAILURE(showCard(shown, kDictations[1].text));
    QWidget& card = *shown.card->widget();
    const QString title = L(QStringLiteral("card.copied"));
    for (const QLabel* label : card.findChildren<QLabel*>()) {
        if (label->text() != title)
            continue;
        const double shaped = shapedWidth(title, label->font());
        ASSERT_GT(std::abs(unjoinedWidth(title, label->font()) - shaped), 4);
        EXPECT_NEAR(extent(labelInk(shown.image, placeIn(*label, card), true)), shaped, 1.5);
        return;
    }
    ADD_FAILURE() << "no title";
}

} // namespace
} // namespace quillon::pill
