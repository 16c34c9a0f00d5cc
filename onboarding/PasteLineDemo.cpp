/*
 * Builds a tab bar, a fixed-height box with one sample content per tab, and a note under it. The
 * box and the notes are stacked layouts indexed by the tab's enum value, and setTab moves both
 * together with the buttons. setSeen swaps the contents for another action and keeps the tab.
 * buildContent makes the contents on show and also the throwaway ones that the box is measured
 * with, so both have the same layout.
 */
#include "onboarding/PasteLineDemo.h"

#include "onboarding/DemoSample.h"
#include "onboarding/DemoShot.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "paste/ClipText.h"
#include "services/L.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Fonts.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillon::onboarding {

namespace {

constexpr int kSpacing = 7;
constexpr int kTabSpacing = 6;
constexpr int kTabHeight = 22;
constexpr int kTabInset = 9;
constexpr double kTabTextSize = 11.5;
constexpr QMargins kBoxInsets{10, 8, 10, 8};
constexpr double kBoxRadius = 10;
constexpr double kTextSize = 12.5;
constexpr double kAgentTextSize = 11;
constexpr int kContentSpacing = 6;
constexpr QSize kChatShot{50, 36};
constexpr QSize kDocShot{80, 50};

struct TabTexts
{
    const char* title;
    const char* note;
};
// Rows follow the values of DemoTab, because textsOf uses the value as the index: doc is 2 and
// takes the third row.
constexpr TabTexts kTabTexts[] = {
    {"onb.learn.demoTabAI", "onb.learn.demoNoteAI"},
    {"onb.learn.demoTabChat", "onb.learn.demoNoteChat"},
    {"onb.learn.demoTabDoc", "onb.learn.demoNoteDoc"},
};

const TabTexts& textsOf(DemoTab tab)
{
    return kTabTexts[int(tab)];
}

// A tab of the bar: a capsule in ink when selected, outlined otherwise.
class TabButton : public QAbstractButton
{
public:
    explicit TabButton(const QString& text)
    {
        setText(text);
        setCheckable(true);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // Measured in the heavier selected font even while the tab is unselected, so selecting a
        // tab never widens it and shifts its neighbours.
        QFont bold = ui::systemFont(kTabTextSize, QFont::DemiBold);
        return {QFontMetrics(bold).horizontalAdvance(text()) + 2 * kTabInset, kTabHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1 px outline inside the widget and on whole pixels. At
        // the hinted height of 22 the capsule is 21 high, with a radius of 10.5.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = capsule.height() / 2;
        const bool selected = isChecked();
        painter.setPen(selected ? Qt::NoPen : QPen(palette::kLine.in(*this), 1));
        painter.setBrush(selected ? palette::kInk.in(*this) : QColor(Qt::transparent));
        painter.drawRoundedRect(capsule, radius, radius);
        QColor ink = selected ? palette::kPaper.in(*this) : palette::kInk.in(*this);
        if (!selected)
            ink.setAlphaF(0.75);
        painter.setPen(ink);
        painter.setFont(ui::systemFont(kTabTextSize, selected ? QFont::DemiBold : QFont::Normal));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

QLabel* wrapped(const QString& text, const QFont& font, ui::DynamicColor colour)
{
    QLabel* label = makeText(text, kTextSize, QFont::Normal, colour);
    label->setFont(font);
    // Without this, QLabel would guess the format, and sample text that looks like markup would be
    // rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Read once by each constructor, so a later change leaves existing demos on their tab.
std::optional<DemoTab>& PasteLineDemo::startingTab()
{
    static std::optional<DemoTab> tab;
    return tab;
}

PasteLineDemo::PasteLineDemo(const LearnSeen& seen, int width, QWidget* parent)
    : QWidget(parent)
    , m_seen(seen)
    , m_tab(startingTab().value_or(DemoTab::ai))
    , m_innerWidth(width - kBoxInsets.left() - kBoxInsets.right())
    , m_box(new QStackedLayout)
    , m_notes(new QStackedLayout)
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addWidget(
        makeText(L("onb.learn.demoTitle"), 12, QFont::DemiBold, palette::kInkMuted));
    auto* bar = new QHBoxLayout;
    bar->setSpacing(kTabSpacing);
    for (DemoTab tab : kDemoTabs) {
        auto* button = new TabButton(L(textsOf(tab).title));
        connect(button, &QAbstractButton::clicked, this, [this, tab] { setTab(tab); });
        m_tabButtons.append(button);
        bar->addWidget(button);
    }
    bar->addStretch();
    column->addLayout(bar);
    // The box behind the contents.
    auto* box = new ui::Card(kBoxRadius);
    auto* inset = new QVBoxLayout(box);
    inset->setContentsMargins(kBoxInsets);
    inset->addLayout(m_box);
    for (DemoTab tab : kDemoTabs)
        m_box->addWidget(buildContent(tab, m_seen));
    // Needs the contents already in the box, since the measuring reads them too. The height is set
    // only here: a largest content of 100 gives 116, and setSeen later has to fit in it, so
    // demoSizingKinds must cover the tallest action.
    box->setFixedHeight(largestContentHeight() + kBoxInsets.top() + kBoxInsets.bottom());
    column->addWidget(box);
    // Notes depend on the tab alone, so setSeen leaves them as they are.
    for (DemoTab tab : kDemoTabs) {
        m_notes->addWidget(
            makeText(L(textsOf(tab).note), kTextSize, QFont::Normal, palette::kInkMuted));
    }
    column->addLayout(m_notes);
    setTab(m_tab);
}

void PasteLineDemo::setTab(DemoTab tab)
{
    m_tab = tab;
    m_box->setCurrentIndex(int(tab));
    m_notes->setCurrentIndex(int(tab));
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        auto* button = static_cast<QAbstractButton*>(m_tabButtons[i]);
        // A click toggles a checkable button before this runs, so clicking the selected tab
        // unchecks it and this checks it again.
        button->setChecked(i == int(tab));
    }
}

void PasteLineDemo::setSeen(const LearnSeen& seen)
{
    if (seen == m_seen)
        return;
    m_seen = seen;
    for (DemoTab tab : kDemoTabs) {
        QWidget* old = m_box->widget(int(tab));
        // The new content goes in first and pushes the old one up by one; removing the old one
        // then restores the indexes. For chat, doc moves from 2 to 3 and back to 2.
        m_box->insertWidget(int(tab), buildContent(tab, seen));
        m_box->removeWidget(old);
        // Removing a widget from a layout does not delete it.
        old->deleteLater();
    }
    // The swaps above can change the stack's current index, so the selected tab is set again.
    m_box->setCurrentIndex(int(m_tab));
}

// The pointer is good only until setSeen gets a different action, which replaces the widget.
QWidget* PasteLineDemo::content(DemoTab tab) const
{
    return m_box->widget(int(tab));
}

// Returns a widget without a parent: the caller must put it in a layout or delete it.
QWidget* PasteLineDemo::buildContent(DemoTab tab, const LearnSeen& seen) const
{
    const DemoSample& sample = demoSample(seen);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kContentSpacing);
    const ui::DynamicColor ink = palette::kInk;
    const QFont text = ui::systemFont(kTextSize);
    switch (tab) {
    case DemoTab::ai: {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(int(kAgentTextSize));
        QLabel* agent = wrapped(sample.agentText, mono, ink);
        agent->setWordWrap(true);
        column->addWidget(agent);
        break;
    }
    case DemoTab::chat: {
        column->addWidget(wrapped(Clipboard::text(sample.lines), text, ink));
        auto* shots = new QHBoxLayout;
        shots->setSpacing(kContentSpacing);
        // Pictures from all groups share one row below the whole text, while the document tab
        // keeps them in place between the texts.
        for (const Clipboard::Group& group : sample.lines) {
            for (const Clipboard::Line& line : group) {
                if (line.image)
                    shots->addWidget(new DemoShot(seen, kChatShot));
            }
        }
        shots->addStretch();
        column->addLayout(shots);
        break;
    }
    case DemoTab::doc:
        for (const Clipboard::Rich::Piece& piece : Clipboard::rich(sample.lines).pieces) {
            if (piece.kind == Clipboard::Rich::Piece::Kind::text)
                column->addWidget(wrapped(piece.value, text, ink));
            else
                column->addWidget(new DemoShot(seen, kDocShot), 0, Qt::AlignLeft);
        }
        break;
    }
    // Takes up the spare height in the fixed box, so shorter contents stay at the top.
    column->addStretch();
    return content;
}

int PasteLineDemo::largestContentHeight() const
{
    int largest = 0;
    for (const LearnSeen& seen : demoSizingKinds()) {
        for (DemoTab tab : kDemoTabs) {
            const std::unique_ptr<QWidget> measured(buildContent(tab, seen));
            largest = std::max(largest, measured->heightForWidth(m_innerWidth));
        }
    }
    // Counts the action shown at construction as well, in case it is taller than the sizing kinds.
    for (DemoTab tab : kDemoTabs)
        largest = std::max(largest, m_box->widget(int(tab))->heightForWidth(m_innerWidth));
    return largest;
}

} // namespace quillon::onboarding
