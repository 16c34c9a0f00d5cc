// The page frame: the column's width and margins, the hosting window's inset and the still
// layout of previews, the rows' details and hairlines, and the program's mark.

#include "ui/components/PageLayout.h"
#include "ui/looks/PaletteText.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

const QColor kPainted(0x12, 0x34, 0x56);

// A page in a shown host window of a given width, laid out by the time the constructor returns.
// The layout makes the page a child of the host, which deletes it unless a test moves it to
// another window.
struct Page
{
    explicit Page(int width, std::optional<int> inset = std::nullopt, bool still = false)
    {
        // Without an inset the host is left untouched, so the page falls back to kPageInset.
        if (inset)
            setPageInset(host, *inset);
        setStaticPreview(host, still);
        auto* layout = new QVBoxLayout(&host);
        // With no margins of the host's own, positions measured in the host are the page's own.
        layout->setContentsMargins(0, 0, 0, 0);
        // A bare QWidget has no size hint; the minimum gives the content a height in the column.
        content->setMinimumHeight(40);
        page = new PageScroll("General", std::nullopt, PageScroll::kSettingsMaxWidth, nullptr,
                              content);
        layout->addWidget(page);
        host.resize(width, 600);
        host.show();
        // Geometry is read right after construction, so the pending layout has to be carried out
        // here.
        QApplication::processEvents();
    }
    // The column's rectangle in the host's coordinates, mapped through whatever widgets lie
    // between the two.
    QRect column() const
    {
        return QRect(page->column()->mapTo(&host, QPoint()), page->column()->size());
    }

    QWidget host;
    QWidget* content = new QWidget;
    PageScroll* page;
};

TEST(PageScroll, TheColumnShrinksInANarrowWindowAndIsCentredInAWideOne)
{
    // The wide case leaves 1000 - 760 - 112 = 128 pixels over, 64 on each side; with the margin of
    // 56 the column starts at 120 and ends 120 short of the right edge. At 600 there is nothing to
    // share out, so the margins stay and the column gives way: 488 wide, or 512 with the smaller
    // inset of 44.
    const struct
    {
        const char* name;
        int width;
        std::optional<int> inset;
        int columnX;
        int columnWidth;
    } cases[] = {
        {"wide: centred at its largest", 1000, std::nullopt, (1000 - 760 - 2 * 56) / 2 + 56, 760},
        {"narrow: the margins stay", 600, std::nullopt, 56, 600 - 2 * 56},
        {"in the settings container", 600, kSettingsPageInset, 44, 600 - 2 * 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(c.width, c.inset);
        EXPECT_EQ(page.page->inset(), c.inset.value_or(kPageInset));
        // A scroll bar, where one shows, takes its width from the right.
        EXPECT_EQ(page.column().x(), c.columnX);
        EXPECT_EQ(page.column().width(), c.columnWidth);
        EXPECT_EQ(page.column().y(), PageScroll::kPageTop + PageScroll::kColumnTop);
        EXPECT_TRUE(page.page->scrollArea());
    }
}

TEST(PageScroll, AStillPreviewLaysTheWholePageOutWithoutScrolling)
{
    Page page(800, std::nullopt, true);
    EXPECT_TRUE(page.page->staticPreview());
    // A still page has no scroll area at all, yet its column starts at the same height as the
    // scrolling one's.
    EXPECT_EQ(page.page->scrollArea(), nullptr);
    EXPECT_EQ(page.column().y(), PageScroll::kPageTop + PageScroll::kColumnTop);
    // Moved into an ordinary window, it scrolls again.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Adding the page to this layout reparents it, and the new window was not marked as a still
    // preview. The window is declared after the fixture, so it goes first and takes the page with
    // it.
    layout->addWidget(page.page);
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(page.page->staticPreview());
    EXPECT_TRUE(page.page->scrollArea());
}

TEST(PageScroll, AnEmptySubtitleKeepsItsLineUnlikeAnEmptyRowDetail)
{
    // An absent subtitle and an empty one are different: nullopt makes no label, while an empty
    // string makes one that still takes up height.
    PageScroll none("Home", std::nullopt, kPageInset, nullptr, nullptr);
    PageScroll empty("Home", QString(), kPageInset, nullptr, nullptr);
    EXPECT_EQ(none.subtitle(), nullptr);
    ASSERT_NE(empty.subtitle(), nullptr);
    EXPECT_GT(empty.column()->sizeHint().height(), none.column()->sizeHint().height());

    // For a row's detail the two mean the same: neither makes a label, and both rows ask for the
    // same size.
    const SettingRow absent("Sounds", std::nullopt, SettingRow::Divider::none, nullptr);
    const SettingRow blank("Sounds", QString(), SettingRow::Divider::none, nullptr);
    const SettingRow told("Sounds", QStringLiteral("Plays a cue."), SettingRow::Divider::none,
                          nullptr);
    EXPECT_EQ(absent.detail(), nullptr);
    EXPECT_EQ(blank.detail(), nullptr);
    EXPECT_EQ(blank.sizeHint(), absent.sizeHint());
    ASSERT_NE(told.detail(), nullptr);
    // The colour is resolved for the row itself, so the check holds in whichever appearance the
    // row is drawn.
    EXPECT_EQ(told.detail()->colour(), palette::kInkSecondary.in(told));
}

TEST(SettingRow, AHairlineStartsWhereTheTextStartsAndRunsToTheEdge)
{
    SettingsGroup group("Sound", "Cues play at half volume.");
    auto* first = new SettingRow("Start cue", std::nullopt, SettingRow::Divider::below, nullptr);
    auto* last = new SettingRow("Stop cue", std::nullopt, SettingRow::Divider::none, nullptr);
    group.addRow(first);
    group.addRow(last);
    group.resize(500, group.sizeHint().height());
    group.show();
    QApplication::processEvents();
    ASSERT_NE(first->hairline(), nullptr);
    EXPECT_EQ(last->hairline(), nullptr) << "no line above the box's bottom border";
    // The hairline is measured in its row's coordinates. QRect's right and bottom are the last
    // pixels inside, hence the "- 1" below: in a row 500 wide the line ends at 499.
    const QRect line(first->hairline()->mapTo(first, QPoint()), first->hairline()->size());
    EXPECT_EQ(line.x(), SettingRow::kHorizontalPadding);
    EXPECT_EQ(line.right(), first->width() - 1);
    EXPECT_EQ(line.height(), 1);
    EXPECT_EQ(line.bottom(), first->height() - 1);
    // The box's bottom + 1 is the first row under it, so the difference is the height left below.
    // It has to exceed the bottom padding, as the footnote takes room there too.
    EXPECT_GT(group.height() - (group.box()->geometry().bottom() + 1), SettingsGroup::kBottom)
        << "the footnote and the bottom padding follow the box";
}

TEST(SettingRow, TheTitleStartsAtTheLeadingEdgeAndTheControlSitsAtTheTrailingOne)
{
    for (const std::optional<QString>& detail :
         {std::optional<QString>(), std::optional<QString>("Plays a cue when recording starts.")}) {
        SCOPED_TRACE(detail ? "with a detail" : "title alone");
        auto* control = new QWidget;
        // A fixed size keeps the layout from stretching the control, so its right edge shows where
        // it was placed.
        control->setFixedSize(26, 15);
        SettingRow row("Sounds", detail, SettingRow::Divider::none, control);
        row.resize(500, row.sizeHint().height());
        row.show();
        QApplication::processEvents();
        const QWidget* title = nullptr;
        // The title is found by its words, since a detail in the same row is a text as well.
        for (QWidget* child : row.findChildren<QWidget*>())
            if (auto* text = dynamic_cast<PaletteText*>(child); text && text->text() == "Sounds")
                title = text;
        ASSERT_TRUE(title);
        EXPECT_EQ(title->x(), SettingRow::kHorizontalPadding);
        // With a padding of 16, for example, the control's last pixel would be 500 - 16 - 1 = 483.
        EXPECT_EQ(control->geometry().right(), 500 - SettingRow::kHorizontalPadding - 1);
    }
}

TEST(PageScroll, TheWindowsBackgroundShowsThroughThePage)
{
    // The window paints its own background; its palette's window colour is another.
    class Painted : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kPainted); }
    };
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "still" : "scrolling");
        Painted window;
        setStaticPreview(window, still);
        QPalette colours = window.palette();
        // A page or viewport that filled its own background would show this colour over the
        // painted one, and the pixel below would tell them apart.
        colours.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
        window.setPalette(colours);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new PageScroll("General", std::nullopt, PageScroll::kSettingsMaxWidth,
                                         nullptr, new QWidget));
        window.resize(700, 600);
        window.show();
        QApplication::processEvents();
        // The point is half way across and 50 above the bottom of a 700 by 600 window, where the
        // empty content draws nothing.
        EXPECT_EQ(window.grab().toImage().pixelColor(350, 550), kPainted);
    }
}

TEST(BrandMark, DrawsTheLineInItsColourAndTheDotInTheBrandColour)
{
    QImage shape(4, 4, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    // One opaque pixel in a clear image: (1, 1) shows the colour a layer takes, (2, 2) that the
    // clear part stays clear.
    shape.setPixelColor(1, 1, QColor(0, 0, 0, 255));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QColor line = palette::kFaintMark.resolve(appearance);
        // The same shape serves as line and dot, so the two layers can differ in colour only.
        const std::array<QImage, 2> layers = markLayers(shape, shape, line);
        EXPECT_EQ(layers[0].pixelColor(1, 1), line);
        EXPECT_EQ(layers[1].pixelColor(1, 1), palette::brand());
        EXPECT_EQ(layers[0].pixelColor(2, 2).alpha(), 0) << "only the shape is coloured";
    }
    // The bundle's images keep the line image's proportions at the asked height.
    ASSERT_TRUE(menuBarImage("line"));
    ASSERT_TRUE(menuBarImage("dot"));
    EXPECT_FALSE(menuBarImage("missing"));
    const QImage lineImage = *menuBarImage("line");
    BrandMark mark(16);
    ASSERT_FALSE(mark.empty());
    EXPECT_EQ(mark.height(), 16);
    // The width follows from the height: a line image of 36 by 24 would give a mark 24 wide at a
    // height of 16.
    EXPECT_EQ(mark.width(), qRound(16.0 * lineImage.width() / lineImage.height()));
}

} // namespace
