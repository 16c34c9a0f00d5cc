/*
 * Paints the strip of section bars with their labels, and runs the row of buttons that moves
 * through the pages. The strip is drawn from a table of text keys and one stored index; its size
 * hint and its painting share the column width, the label font and the rule for which labels wrap.
 * The button row keeps the role last given to its main button, and a click reads that role to
 * choose between finishing and moving on.
 */
#include "onboarding/OnboardingFrame.h"

#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillon::onboarding {

namespace {

constexpr double kLabelSize = 11;

struct SectionText
{
    const char* section;
    const char* level; // none: nullptr
};

// An entry's position is the index that setSection takes, so the order here is the order of the
// bars.
constexpr SectionText kSections[kSectionCount] = {
    {"onb.section.start", nullptr},
    {"onb.section.permissions", nullptr},
    {"onb.section.setup", nullptr},
    {"onb.section.dictate", "onb.level.basicShort"},
    {"onb.section.point", "onb.level.advancedShort"},
};

} // namespace

ProgressHeader::ProgressHeader(QWidget* parent)
    : QWidget(parent)
{
}

void ProgressHeader::setSection(int section)
{
    // A repaint is enough: the size hint measures every label in the same weight, so it does not
    // depend on the current section.
    m_section = section;
    update();
}

namespace {

constexpr int kHintWidth = 600;

// The gaps lie only between columns. With five sections at width 600 that is (600 - 8 * 4) / 5 =
// 113.6; the division is done in double so the fraction is kept.
double columnWidth(int width)
{
    return (width - ProgressHeader::kSpacing * (kSectionCount - 1)) / double(kSectionCount);
}

QFont labelFont(QFont::Weight weight)
{
    return ui::systemFont(kLabelSize, weight);
}

// A section without a level wraps over as many lines as it needs; one with a level keeps one.
QRectF labelBox(const QFontMetricsF& metrics, const QString& label, double width, bool wraps)
{
    if (!wraps)
        return {0, 0, width, metrics.height()};
    // The height of 1e6 is only room to grow, so the width alone decides where the text breaks.
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, label);
}

} // namespace

QSize ProgressHeader::sizeHint() const
{
    // Measured at the hint's width, no wider than the window gives it, so every label fits.
    const QFontMetricsF metrics(labelFont(QFont::DemiBold));
    // Starts at one line, the least any label takes. The level texts are not measured, since they
    // never add a line.
    double labels = metrics.height();
    for (const SectionText& section : kSections)
        labels = std::max(labels, labelBox(metrics, L(QString::fromLatin1(section.section)),
                                           columnWidth(kHintWidth), !section.level)
                                      .height());
    // Rounded up so the last line is not cut: labels 27.2 high give 3 + 7 + 27.2 = 37.2, hence 38.
    return {kHintWidth, int(std::ceil(kBarHeight + kLabelGap + labels))};
}

void ProgressHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double column = columnWidth(width());
    const QRectF whole(rect());
    // The sections in reading order, the first at the leading edge.
    ui::paintInDirectionOf(painter, *this);
    const Qt::Alignment leading = ui::visualAlignment(*this, Qt::AlignLeading | Qt::AlignTop);
    for (int index = 0; index < kSectionCount; ++index) {
        // Counted from the leading edge; ui::visualRect turns it into the place on screen. At
        // width 600 the second column starts at 113.6 + 8 = 121.6.
        const double x = index * (column + kSpacing);
        painter.setPen(Qt::NoPen);
        // Filled up to and including the current section: index 2 inks the first three bars.
        painter.setBrush(index <= m_section ? palette::kInk.in(*this) : palette::kLine.in(*this));
        painter.drawRoundedRect(ui::visualRect(*this, whole, QRectF(x, 0, column, kBarHeight)),
                                kBarHeight / 2, kBarHeight / 2);
        const QFont font = labelFont(index == m_section ? QFont::DemiBold : QFont::Normal);
        const QFontMetricsF metrics(font);
        QString label = L(QString::fromLatin1(kSections[index].section));
        if (kSections[index].level) {
            const QString withLevel =
                label + QStringLiteral(" · ") + L(QString::fromLatin1(kSections[index].level));
            // The level is dropped whole before the name is cut. The test uses this label's own
            // weight, so a level may fit while the section is not current and be left out when it
            // is.
            if (metrics.horizontalAdvance(withLevel) <= column)
                label = withLevel;
        }
        painter.setFont(font);
        painter.setPen(index == m_section ? palette::kInk.in(*this) : palette::kInkMuted.in(*this));
        const double top = kBarHeight + kLabelGap;
        if (!kSections[index].level) {
            painter.drawText(ui::visualRect(*this, whole, QRectF(x, top, column, height() - top)),
                             leading | Qt::TextWordWrap, label);
            continue;
        }
        // The name alone can still be wider than its column, and is then shortened with an
        // ellipsis.
        painter.drawText(ui::visualRect(*this, whole, QRectF(x, top, column, metrics.height())),
                         leading, metrics.elidedText(label, Qt::ElideRight, column));
    }
}

// The buttons are created without a parent; adding them to the row's layout makes this widget
// their owner. The three actions are called without a check, so each must be set.
Footer::Footer(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_back(new OnboardingButton(L("onb.back"), OnboardingButton::Look::quiet))
    , m_skip(new OnboardingButton(L("onb.skip"), OnboardingButton::Look::quiet))
    , m_main(new OnboardingButton(L("onb.start"), OnboardingButton::Look::ink))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_back);
    row->addStretch();
    row->addWidget(m_skip);
    row->addWidget(m_main);
    QObject::connect(m_back, &QAbstractButton::clicked, this, [this] { m_actions.back(); });
    QObject::connect(m_skip, &QAbstractButton::clicked, this, [this] { m_actions.next(); });
    // The role is looked up at the click, so this one connection serves every role that show()
    // sets.
    QObject::connect(m_main, &QAbstractButton::clicked, this, [this] {
        if (m_mainRole == FooterButtons::Main::done || m_mainRole == FooterButtons::Main::skipToEnd)
            m_actions.finish();
        else
            m_actions.next();
    });
}

// Sets the buttons' state and leaves the footer's own visibility alone. The name hides
// QWidget::show() for calls made through a Footer.
void Footer::show(const FooterButtons& buttons)
{
    m_back->setText(L("onb.back"));
    m_skip->setText(L("onb.skip"));
    m_back->setVisible(buttons.back);
    m_skip->setVisible(buttons.skip);
    m_mainRole = buttons.main;
    switch (buttons.main) {
    case FooterButtons::Main::start:
        m_main->setText(L("onb.start"));
        m_main->setLook(OnboardingButton::Look::ink);
        break;
    case FooterButtons::Main::continueOn:
        m_main->setText(L("onb.continue"));
        m_main->setLook(OnboardingButton::Look::ink);
        break;
    case FooterButtons::Main::done:
        m_main->setText(L("onb.done"));
        m_main->setLook(OnboardingButton::Look::ink);
        break;
    // Reads like the skip button, but a click ends the onboarding, where the skip button moves one
    // step on.
    case FooterButtons::Main::skipToEnd:
        m_main->setText(L("onb.skip"));
        m_main->setLook(OnboardingButton::Look::quiet);
        break;
    }
    m_main->setEnabled(buttons.mainEnabled);
    // A new text or look can change the button's width, so the layout has to ask for its size
    // again.
    m_main->updateGeometry();
}

} // namespace quillon::onboarding
