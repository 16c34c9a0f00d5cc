/*
 * Builds the consent row and sends a flipped switch through PrefBinding to Contribute::setConsent.
 * The switch takes its state from the stored consent once, at construction, and is not updated
 * here afterwards. The optional notice watch is set up apart from the switch and does not affect
 * it.
 */
#include "ui/settings/ContributeSettingRow.h"

#include "contribution/Consent.h"
#include "contribution/LifeCycle.h"
#include "services/L.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/settings/ImproveSentence.h"
#include "ui/settings/SettingsHelpers.h"

#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr double kSentenceLineSpacing = 1.5;

} // namespace

bool contributionOn()
{
    // Compared with true rather than tested for presence: both a no and a choice not yet made give
    // off.
    return Contribute::consentChoice() == true;
}

ContributeSettingRow::ContributeSettingRow(Prefs& prefs, const QString& source, Divider divider,
                                           std::optional<QString> noticeSource, QWidget* parent)
    : QWidget(parent)
    , m_toggle(new InkToggle)
{
    if (noticeSource)
        new NoticeSightWatch(*this, *noticeSource);
    // Set before toggled is connected, so showing the stored state does not store it again as a
    // choice of the user.
    m_toggle->setChecked(contributionOn());
    m_toggle->setAccessibleName(L(QStringLiteral("main.general.contribute")));
    const bool usable = Contribute::hasAccount();
    // The switch's own disabled look; fading it again would all but hide it.
    m_toggle->setEnabled(usable);
    // `source` is copied into the handler, while `prefs` is held by reference and so must outlive
    // the row.
    connect(m_toggle, &QAbstractButton::toggled, this, [&prefs, source](bool on) {
        // A choice that cannot be stored changes nothing: the redraw shows the stored one.
        PrefBinding<bool>{
            prefs, {}, [source](const bool& share) { Contribute::setConsent(share, source); }}
            .write(on);
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new SettingRow(L(QStringLiteral("main.general.contribute")), std::nullopt,
                               divider == Divider::below ? SettingRow::Divider::below
                                                         : SettingRow::Divider::none,
                               m_toggle);
    m_sentence =
        new ImproveSentence({.size = SettingRow::kDetailSize, .lineSpacing = kSentenceLineSpacing},
                            palette::kInkSecondary, palette::brand(), Popover::ArrowEdge::bottom);
    row->addDetail(m_sentence);
    column->addWidget(row);
}

} // namespace quillon::ui
