/*
 * Shows three permissions from the health monitor's report, each with a granted label or a button
 * that asks for it, and below them a row that opens the guide. The constructor subscribes to the
 * report and fills the page, and a later report refreshes it through the same subscription.
 * Showing the page asks the monitor to look again. The buttons do no granting themselves: they
 * call the hooks handed to the constructor.
 */
#include "ui/settings/PermissionsPage.h"

#include "input/HealthMonitor.h"
#include "services/L.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/Icons.h"
#include "ui/looks/PaletteText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr double kGrantedSize = 12;
constexpr double kBadgeSide = 13;
constexpr double kBadgeCheck = 8;
constexpr double kBadgeCheckWeight = 1.6;
constexpr int kGrantedSpacing = 5;

// The filled circle with its check mark, in the accent colour.
class GrantedBadge : public QWidget
{
public:
    GrantedBadge() { setFixedSize(qRound(kBadgeSide), qRound(kBadgeSide)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kAccent.in(*this));
        painter.drawEllipse(QRectF(rect()));
        // Centres the check in the badge: (13 - 8) / 2 leaves 2.5 on each side.
        const double inset = (kBadgeSide - kBadgeCheck) / 2;
        // The check takes the canvas colour, so it looks cut out of the accent circle. Both
        // colours are looked up at each paint and not kept.
        drawIcon(painter, Icon::check, QRectF(inset, inset, kBadgeCheck, kBadgeCheck),
                 palette::kCanvas.in(*this), {.weight = kBadgeCheckWeight}, appearanceOf(*this));
    }
};

// The granted state: not a button, nothing to click.
QWidget* grantedLabel()
{
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGrantedSpacing);
    // Adding to the layout makes the badge and the text children of the label, which then deletes
    // them with itself.
    row->addWidget(new GrantedBadge);
    const QString text = L(QStringLiteral("main.perm.granted"));
    row->addWidget(new PaletteText(
        text, {.size = kGrantedSize, .weight = QFont::Medium, .colour = palette::kAccent}));
    // A plain widget has no text of its own to announce, so the container repeats the visible word
    // as its accessible name.
    label->setAccessibleName(text);
    return label;
}

} // namespace

PermissionsPage::PermissionsPage(Prefs& prefs, input::HealthMonitor& monitor, PermissionHooks hooks,
                                 QWidget* parent)
    : SettingsPage(L(QStringLiteral("main.page.permissions")), L(QStringLiteral("main.perm.sub")),
                   prefs, nullptr, parent)
    , m_monitor(monitor)
    , m_hooks(std::move(hooks))
{
    // The monitor and the hooks are already set here, which build() relies on: it reads the report
    // and copies the hooks into the buttons.
    m_reportChanges = m_monitor.observeReport([this] { refresh(); });
    refresh();
}

void PermissionsPage::showEvent(QShowEvent* event)
{
    SettingsPage::showEvent(event);
    // A permission can change while the page is hidden. The result is not read here; a new report
    // arrives through the observer set in the constructor.
    m_monitor.refresh(false);
}

QAbstractButton* PermissionsPage::allowButton(Permission permission) const
{
    // Null while the permission is shown as granted, so a caller must check it. The enum's value
    // is the index.
    return m_allow[std::size_t(permission)];
}

bool PermissionsPage::shownGranted(Permission permission) const
{
    // The label's presence is the record: this tells what the page last built, which is not a
    // fresh question to the monitor.
    return m_granted[std::size_t(permission)] != nullptr;
}

void PermissionsPage::build(QVBoxLayout& content)
{
    const input::HealthReport& report = m_monitor.report();
    // The table's order is the order on the page, and the last row has no divider because nothing
    // follows it in the group.
    const struct
    {
        Permission permission;
        const char* title;
        const char* detail;
        bool granted;
        std::function<void()> allow;
        SettingRow::Divider divider;
    } rows[] = {
        {Permission::microphone, "main.perm.mic", "main.perm.micDetail", report.mic,
         m_hooks.fixes.microphone, SettingRow::Divider::below},
        {Permission::screen, "main.perm.screen", "main.perm.screenDetail", report.screen,
         m_hooks.fixes.screen, SettingRow::Divider::below},
        {Permission::accessibility, "main.perm.ax", "main.perm.axDetail", report.ax,
         m_hooks.fixes.accessibility, SettingRow::Divider::none},
    };
    auto* permissions = new SettingsGroup(std::nullopt, std::nullopt);
    for (const auto& row : rows) {
        const std::size_t index = std::size_t(row.permission);
        // Both slots are cleared first, as they may still point to widgets of an earlier build.
        // One is then filled: when the microphone turns from refused to granted, its button slot
        // stays null and its label slot is set.
        m_allow[index] = nullptr;
        m_granted[index] = nullptr;
        QWidget* control = nullptr;
        if (row.granted) {
            control = m_granted[index] = grantedLabel();
        } else {
            auto* allow =
                new InkButton(L(QStringLiteral("main.perm.allow")), InkButton::Size::small);
            // The function is copied into the connection because the table ends with this call,
            // long before a click. An empty hook makes the click do nothing.
            connect(allow, &QAbstractButton::clicked, this, [allow = row.allow] {
                if (allow)
                    allow();
            });
            control = m_allow[index] = allow;
        }
        permissions->addRow(new SettingRow(L(QString::fromLatin1(row.title)),
                                           L(QString::fromLatin1(row.detail)), row.divider,
                                           control));
    }
    content.addWidget(permissions);

    auto* guide = new SettingsGroup(std::nullopt, L(QStringLiteral("main.perm.reopenNote")));
    m_guide = new SoftButton(L(QStringLiteral("main.perm.openGuide")));
    // Unlike the permission buttons, this one reads its hook from the page at the time of the
    // click.
    connect(m_guide, &QAbstractButton::clicked, this, [this] {
        if (m_hooks.showGuide)
            m_hooks.showGuide();
    });
    guide->addRow(new SettingRow(L(QStringLiteral("main.perm.guide")),
                                 L(QStringLiteral("main.perm.guideDetail")),
                                 SettingRow::Divider::none, m_guide));
    content.addWidget(guide);
    // The stretch takes the spare height, which keeps both groups at the top.
    content.addStretch(1);
}

} // namespace quillon::ui
