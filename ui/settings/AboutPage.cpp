/*
 * Builds the about page once, in the constructor: a centred header with icon, name, version and
 * tagline above a group of rows that each pair a text with a button. The buttons check for
 * updates, call the feedback function handed in, or open the product site or its guide. Both
 * addresses derive from productHost, so the host shown in the website row is the one its button
 * opens.
 */
#include "ui/settings/AboutPage.h"

#include "platform/Identity.h"
#include "services/L.h"
#include "services/ProductSite.h"
#include "ui/components/AppIcon.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/PaintTimeRole.h"
#include "ui/looks/PaletteText.h"
#include "ui/settings/SettingsHelpers.h"
#include "ui/updates/UpdateViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

// Shown as written in every interface language.
const QString kProductName = QStringLiteral("Quillon");
const QString kTagline = QStringLiteral("Speak, point, and your words land where you type.");
// Keeps its leading slash because productSiteAddress ends without one.
const QString kGuidePath = QStringLiteral("/agent.md");

// The version line: plain text the user can select and copy, in the secondary ink of the window
// it is shown in (known only once it is placed).
class VersionLine : public QLabel
{
public:
    explicit VersionLine(const QString& text)
        : QLabel(text)
    {
        setFont(systemFont(AboutPage::kVersionSize));
        // A QLabel otherwise guesses whether its text is rich text; this shows the version
        // literally.
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        keepRole(*this, QPalette::WindowText, palette::kInkSecondary);
    }
};

// The address is captured by copy, as the reference would be gone by the time of a click. With the
// page as context, Qt drops the connection when the page is destroyed. The button has no parent
// yet; the caller has to place it.
QAbstractButton* openButton(const QString& address, QWidget* page)
{
    auto* button = new SoftButton(L(QStringLiteral("main.about.open")));
    QObject::connect(button, &QAbstractButton::clicked, page,
                     [address] { openURLString(address); });
    return button;
}

} // namespace

// Lets a menu title serve as a row title. Removes each U+2026 character wherever it stands, while
// three separate full stops would stay.
QString withoutEllipsis(const QString& text)
{
    return QString(text).remove(QChar(0x2026));
}

QString productSiteAddress()
{
    return QStringLiteral("https://") + productHost();
}

QString agentGuideAddress()
{
    return productSiteAddress() + kGuidePath;
}

AboutPage::AboutPage(support::Updater& updater, std::function<void()> showFeedback, QWidget* parent)
    : QWidget(parent)
{
    // Created without a parent; it is handed to the PageScroll at the end of the constructor.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());

    auto* rows = new SettingsGroup(std::nullopt, std::nullopt);
    m_update = new UpdateCheckButton(updater);
    rows->addRow(new SettingRow(withoutEllipsis(L(QStringLiteral("menu.checkForUpdates"))),
                                L(QStringLiteral("main.about.updatesDetail")),
                                SettingRow::Divider::below, m_update));
    // The function is moved into the connection and called on each click. It must not be empty, as
    // calling an empty std::function throws.
    m_feedback = new SoftButton(L(QStringLiteral("menu.feedback")));
    connect(m_feedback, &QAbstractButton::clicked, this,
            [showFeedback = std::move(showFeedback)] { showFeedback(); });
    rows->addRow(new SettingRow(L(QStringLiteral("main.about.feedback")),
                                L(QStringLiteral("main.about.feedbackDetail")),
                                SettingRow::Divider::below, m_feedback));
    m_website = openButton(productSiteAddress(), this);
    rows->addRow(new SettingRow(L(QStringLiteral("main.about.website")), productHost(),
                                SettingRow::Divider::below, m_website));
    // The last row has no divider below it; a row added after this one needs the divider setting
    // moved along.
    m_guide = openButton(agentGuideAddress(), this);
    rows->addRow(new SettingRow(L(QStringLiteral("main.about.guide")),
                                L(QStringLiteral("main.about.guideDetail")),
                                SettingRow::Divider::none, m_guide));
    column->addWidget(rows);
    // Takes up the spare height, so the rows stay at the top of a tall window.
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new PageScroll(L(QStringLiteral("main.page.about")), std::nullopt,
                                    PageScroll::kSettingsMaxWidth, nullptr, content));
}

QWidget* AboutPage::header()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, kHeaderBelow);
    row->setSpacing(kHeaderSpacing);
    // This stretch and the equal one at the end of the row keep icon and texts centred at any
    // width.
    row->addStretch(1);
    row->addWidget(new AppIcon(platform::applicationWindowClass(), kIconSize));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    texts->addWidget(new PaletteText(
        kProductName,
        {.size = kNameSize, .weight = QFont::DemiBold, .letterSpacing = kNameKerning}));
    // Set here, so m_version is valid only after the constructor has called header().
    m_version = new VersionLine(L(QStringLiteral("main.about.version"), {versionText()}));
    texts->addWidget(m_version);
    texts->addWidget(
        new PaletteText(kTagline, {.size = kTaglineSize,
                                   .colour = palette::kInkSecondary,
                                   .lines = TextStyle::Lines::wrapped}));
    row->addLayout(texts);
    row->addStretch(1);
    return header;
}

} // namespace quillon::ui
