/*
 * Ties a consent switch to the stored choice, and records when the user has seen the notice that
 * contribution is on by default. Toggling writes the choice through the preferences. Separately, a
 * row given a notice source checks on a timer, while it is shown, whether it has been seen, and
 * stops once that is recorded or no longer needed.
 */
#include "ui/ContributeSettingRow.h"

#include "contribution/Consent.h"
#include "contribution/LifeCycle.h"
#include "core/Clock.h"
#include "services/L.h"
#include "ui/Buttons.h"
#include "ui/NoticeRowSight.h"
#include "ui/PageLayout.h"
#include "ui/SettingsHelpers.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace quillon::ui {

// A stored choice wins either way: an explicit no gives false even when the server's default is
// on.
bool contributionOn()
{
    return Contribute::consentChoice().value_or(Contribute::serverDefaultOn());
}

ContributeSettingRow::ContributeSettingRow(Prefs& prefs, const QString& source, Divider divider,
                                           std::optional<QString> noticeSource, QWidget* parent)
    : QWidget(parent)
    , m_toggle(new InkToggle)
    , m_noticeSource(std::move(noticeSource))
{
    m_noticeCheck.setInterval(kNoticeCheckMs);
    connect(&m_noticeCheck, &QTimer::timeout, this, [this] { checkNotice(); });
    // Set before toggled is connected; otherwise showing the initial state could store it as the
    // user's own choice.
    m_toggle->setChecked(contributionOn());
    m_toggle->setAccessibleName(L(QStringLiteral("main.general.contribute")));
    const bool usable = Contribute::hasAccount();
    m_toggle->setEnabled(usable);
    if (!usable) {
        auto* faded = new QGraphicsOpacityEffect(m_toggle);
        // Multiplies with the fading InkToggle already paints for itself when disabled.
        faded->setOpacity(kDisabledOpacity);
        m_toggle->setGraphicsEffect(faded);
    }
    // The handler keeps a reference to prefs, which must therefore outlive the row, but its own
    // copy of source.
    connect(m_toggle, &QAbstractButton::toggled, this, [&prefs, source](bool on) {
        // A choice that cannot be stored changes nothing: the redraw shows the stored one.
        PrefBinding<bool>{
            prefs, {}, [source](const bool& share) { Contribute::setConsent(share, source); }}
            .write(on);
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingRow(L(QStringLiteral("main.general.contribute")),
                                     L(QStringLiteral("main.general.contributeDetail")),
                                     divider == Divider::below ? SettingRow::Divider::below
                                                               : SettingRow::Divider::none,
                                     m_toggle));
}

void ContributeSettingRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_noticeSource)
        return;
    // Checks at once, so a row already in view need not wait for the first interval.
    checkNotice();
    m_noticeCheck.start();
}

void ContributeSettingRow::hideEvent(QHideEvent* event)
{
    m_noticeCheck.stop();
    QWidget::hideEvent(event);
}

void ContributeSettingRow::checkNotice()
{
    // Only contribution on by a server's default alone needs the notice; an explicit choice
    // already answered it, and nothing else asks the desktop whether the row is seen.
    if (!m_noticeSource || Contribute::consentChoice() || !Contribute::serverDefaultOn()) {
        m_noticeCheck.stop();
        return;
    }
    // Not seen yet: the timer keeps running and the next tick asks again.
    if (!isNoticeRowSeen(*this))
        return;
    Contribute::recordNoticeSeen(*m_noticeSource, currentClock().wallTime());
    m_noticeCheck.stop();
}

} // namespace quillon::ui
