/*
 * Lays out a keyboard glyph, a line of text and a quit link once, and from then on changes only
 * whether the row is visible. A report from the observed TestBuildState leads to follow(), which
 * asks TestBuild for the answer. The observer is registered in the constructor and removed from
 * the same state in the destructor, so that state has to outlive the tag.
 */
#include "ui/main/TestBuildKeysTag.h"

#include "services/L.h"
#include "services/TestBuild.h"
#include "ui/looks/BrandInk.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillon::ui {

namespace {

QFont tagFont(QFont::Weight weight = QFont::Normal)
{
    return systemFont(TestBuildKeysTag::kTextSize, weight);
}

// A keyboard's outline with two rows of keys and a space bar, in the tag's ink.
class KeyboardGlyph : public QWidget
{
public:
    static constexpr double kAspect = 1.45;
    static constexpr double kLine = 1;

    explicit KeyboardGlyph(QWidget* parent)
        : QWidget(parent)
    {
        // Rounded up to whole pixels: 10.5 * 1.45 = 15.225 gives a width of 16.
        setFixedSize(int(std::ceil(TestBuildKeysTag::kGlyphSize * kAspect)),
                     TestBuildKeysTag::kHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette::kInkSecondary.in(*this);
        const double w = width() - kLine;
        const double h = TestBuildKeysTag::kGlyphSize * 0.72;
        // The outline's centre lies half a line inside the widget, so the full stroke shows at
        // both sides.
        const QRectF body(kLine / 2, (height() - h) / 2, w, h);
        painter.setPen(QPen(ink, kLine));
        painter.drawRoundedRect(body, 1.8, 1.8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        constexpr int kKeys = 4;
        // Four keys with a gap before, between and after them make 9 equal parts: a body 15 wide
        // gives keys of about 1.67.
        const double key = w / (2 * kKeys + 1);
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < kKeys; ++i)
                painter.drawRect(QRectF(body.left() + key * (2 * i + 1),
                                        body.top() + h * (0.22 + 0.24 * row), key, key * 0.9));
        // The space bar is 4 parts wide and starts at 2.5, which leaves 2.5 on the right and
        // centres it.
        painter.drawRect(QRectF(body.left() + 2.5 * key, body.top() + h * 0.72, 4 * key, key * 0.8));
    }
};

// The quit link: semibold in the brand's text colour, underlined while the pointer is over it.
class QuitLink : public PaintedButton
{
public:
    QuitLink(const QString& title, QWidget* parent)
        : PaintedButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(TestBuildKeysTag::kHeight);
    }
    QSize sizeHint() const override
    {
        // Measured in the same semibold font that paintEvent() uses, and rounded up so that a
        // fraction of a pixel does not cut the last letter.
        return {int(std::ceil(QFontMetricsF(tagFont(QFont::DemiBold)).horizontalAdvance(text()))),
                TestBuildKeysTag::kHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QFont font = tagFont(QFont::DemiBold);
        font.setUnderline(hovered());
        painter.setFont(font);
        painter.setPen(brandInk(*this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

TestBuildKeysTag::TestBuildKeysTag(QWidget* parent)
    : QWidget(parent)
    , m_state(TestBuildState::shared())
{
    setObjectName(QStringLiteral("sidebar.keysTag"));
    setFixedHeight(kHeight);
    setToolTip(L(QStringLiteral("test.keysYielded")));
    setAccessibleName(toolTip());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->setSpacing(kSpacing);
    row->addWidget(new KeyboardGlyph(this));
    const QString line = L(QStringLiteral("test.keysShort"));
    m_line = new PaletteText(line,
                             {.size = kTextSize,
                              .colour = palette::kInkSecondary,
                              .lines = TextStyle::Lines::shrinking,
                              .leastScale = kTextShrink},
                             this);
    m_line->setAccessibleName(line);
    m_line->setFixedHeight(kHeight);
    // Only the line stretches, so it takes the width the glyph and link leave and shrinks its text
    // when that is too narrow.
    row->addWidget(m_line, 1);
    m_quit = new QuitLink(L(QStringLiteral("test.quitShort")), this);
    connect(m_quit, &QAbstractButton::clicked, this, [] { TestBuild::quitProductionApp(); });
    row->addWidget(m_quit);
    m_observer = m_state.observe([this](bool) { follow(); });
    // Sets the starting visibility without waiting for a first report.
    follow();
}

TestBuildKeysTag::~TestBuildKeysTag()
{
    // The callback holds a bare `this`, so it must be gone before the tag is.
    m_state.removeObserver(m_observer);
}

QFont TestBuildKeysTag::lineFont() const
{
    return m_line->shownFont();
}

void TestBuildKeysTag::follow()
{
    setVisible(TestBuild::keysTagShown());
}

} // namespace quillon::ui
