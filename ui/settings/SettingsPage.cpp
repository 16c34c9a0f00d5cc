/*
 * Puts a page's content column into a scroll area and rebuilds that column when the settings
 * change. The constructor leaves the column empty, because build() is still pure virtual there; a
 * derived page calls refresh() once its own members are ready.
 */
#include "ui/settings/SettingsPage.h"

#include "ui/components/KeptFocus.h"
#include "ui/components/PageLayout.h"
#include "ui/components/WidgetRetirement.h"
#include "ui/settings/Prefs.h"

#include <QVBoxLayout>

namespace quillon::ui {

SettingsPage::SettingsPage(const QString& title, const std::optional<QString>& subtitle,
                           Prefs& prefs, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_prefs(prefs)
    , m_trailing(trailing)
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_scroll =
        new PageScroll(title, subtitle, PageScroll::kSettingsMaxWidth, trailing, m_content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    connect(&m_prefs, &Prefs::changed, this, [this] {
        if (rebuildsOnChange())
            refresh();
    });
}

void SettingsPage::refresh()
{
    // The focus is recorded before the old controls are retired and restored after build() has
    // made their successors.
    const KeptFocus focus(*m_content);
    retireLayoutItems(*m_layout);
    build(*m_layout);
    focus.restoreLater();
}

} // namespace quillon::ui
