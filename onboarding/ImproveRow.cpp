/*
 * Puts a switch and a rich-text sentence in one row and keeps the switch in step with the stored
 * consent. A flip runs storeChoice, which writes the choice, announces it and then reads the
 * stored state back into the switch. A click on a link and the Space key both end in openDetails,
 * which builds the popover on first use and shows the same one again later. The model and the
 * preferences are held by reference and must outlive the row.
 */
#include "onboarding/ImproveRow.h"

#include "contribution/LifeCycle.h"
#include "onboarding/ImproveDetails.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingModel.h"
#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/components/Buttons.h"
#include "ui/components/Popover.h"
#include "ui/settings/ContributeSettingRow.h"
#include "ui/settings/NoticeSightWatch.h"
#include "ui/settings/SettingsHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace quillon::onboarding {

namespace {

constexpr double kSentenceSize = 15;
constexpr double kSentenceLineSpacing = 3;
constexpr int kToggleAbove = 2;
constexpr int kDetailsBelowText = 6;
const QString kSource = QStringLiteral("row");

} // namespace

ImproveRow::ImproveRow(OnboardingModel& model, ui::Prefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_prefs(prefs)
    , m_toggle(new ui::InkToggle)
    , m_sentence(makeText(QString(), kSentenceSize, QFont::Normal, palette::kInkMuted))
    , m_watch(new ui::NoticeSightWatch(*this, kSource))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    // Set before the signal is connected, so building the row stores no choice.
    m_toggle->setChecked(ui::contributionOn());
    m_toggle->setAccessibleName(L("onb.improve.title"));
    m_toggle->setContentsMargins(0, kToggleAbove, 0, 0);
    connect(m_toggle, &QAbstractButton::toggled, this, [this](bool on) { storeChoice(on); });
    row->addWidget(m_toggle, 0, Qt::AlignTop);
    m_sentence->setTextFormat(Qt::RichText);
    // The label emits linkActivated only while it does not open links itself.
    m_sentence->setOpenExternalLinks(false);
    m_sentence->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_sentence->setLinkInk(palette::kAccent);
    m_sentence->setText(
        ui::withLineSpacing(improveSentence(L("onb.improve.row")), kSentenceLineSpacing));
    // Every link of the sentence opens the details; nothing goes to the browser.
    connect(m_sentence, &QLabel::linkActivated, this, [this](const QString&) { openDetails(); });
    m_sentence->installEventFilter(this);
    row->addWidget(m_sentence, 1, Qt::AlignTop);
}

// Defined here because the unique_ptr needs the complete ui::Popover type to delete it.
ImproveRow::~ImproveRow() = default;

ui::Popover* ImproveRow::details() const
{
    // The popover object stays after it is closed, so its existence alone does not mean it is
    // open.
    return m_details && m_details->isVisible() ? m_details.get() : nullptr;
}

void ImproveRow::openDetails()
{
    if (!m_details) {
        auto* content = new ImproveDetails(ImproveDetails::Scroll::yes);
        content->setFixedSize(kDetailsSize);
        m_details = std::make_unique<ui::Popover>(
            content, ui::Popover::ArrowEdge::top,
            ui::Popover::Look{.fill = palette::kCard, .border = palette::kLine});
    }
    // Below the sentence, pointing up at it.
    m_details->showAt(*m_sentence, kDetailsBelowText);
}

bool ImproveRow::eventFilter(QObject* watched, QEvent* event)
{
    // The sentence takes the focus only on its link, which is the one thing Space can act on.
    if (watched == m_sentence && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_sentence->hasFocus()) {
        openDetails();
        // Keeps the key from reaching the label as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ImproveRow::storeChoice(bool share)
{
    Contribute::setConsent(share, kSource);
    m_model.announceChange();
    ui::announceSettingsChange(m_prefs);
    // A choice that could not be stored shows the stored one again.
    const QSignalBlocker quiet(m_toggle);
    // Without the blocker, a differing state would emit toggled and run storeChoice again: if a
    // yes could not be stored, putting the switch back to off would then store a no.
    m_toggle->setChecked(ui::contributionOn());
    // Comes after the store, so the watch looks at the state the choice left behind.
    m_watch->check();
}

} // namespace quillon::onboarding
