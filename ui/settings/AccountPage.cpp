/*
 * Draws the account tab by discarding its whole content and building it again from the account's
 * current state. The observer registered in the constructor calls rebuild when the account reports
 * a change, and the deletion section calls it through the callback it is given. rebuild takes one
 * of three branches (signed in, sign-in card, sign-in under way), records the state in m_shown and
 * puts the error line beneath. What must survive a redraw, the contribution flag and the deletion
 * mark, lives in the page and not in the widgets.
 */
#include "ui/settings/AccountPage.h"

#include "account/Account.h"
#include "account/AccountSettings.h"
#include "contribution/Consent.h"
#include "platform/Defaults.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "ui/components/BusyIndicator.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/AccountBar.h"
#include "ui/settings/AccountDataSection.h"
#include "ui/settings/ContributeSettingRow.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SignInButtons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr QSize kSignInButton{230, 36};
constexpr double kAvatarSize = 44;
constexpr int kBeforeSignOut = 8;
constexpr double kPrivacyLinkSize = 13;
constexpr int kPrivacyLinkInset = 4;
constexpr int kPrivacyLinkBelow = 22;
constexpr QSize kBusyIndicator{60, 6};
// The brand colour, the same in both appearances.
constexpr DynamicColor kBrandText{0xFF4B2B, 0xFF4B2B};

// Gives the text as the accessible name and returns the same pointer, so it can wrap a `new`
// expression inside addWidget. The name is taken once; a later change of the text would not reach
// it.
PaletteText* named(PaletteText* text)
{
    text->setAccessibleName(text->text());
    return text;
}

} // namespace

QString accountTitle(const std::optional<QString>& name, const std::optional<QString>& email)
{
    // An empty name counts as a missing one: with the name "" and a filled address, the address
    // becomes the title.
    if (name && !name->isEmpty())
        return *name;
    if (email && !email->isEmpty())
        return *email;
    return L(QStringLiteral("account.signedIn"));
}

QString accountMethod(const std::optional<QString>& provider)
{
    // An empty optional equals no string, so an account without a provider falls through to the
    // general line, as an unknown provider does.
    if (provider == QStringLiteral("google"))
        return L(QStringLiteral("account.google"));
    if (provider == QStringLiteral("email"))
        return L(QStringLiteral("account.email"));
    return L(QStringLiteral("account.signedIn"));
}

AccountPage::AccountPage(MainNav& nav, account::Account& account, QWidget* parent)
    : QWidget(parent)
    , m_nav(nav)
    , m_account(account)
{
    setObjectName(QStringLiteral("page.account"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScroll(L(QStringLiteral("main.page.account")), std::nullopt,
                                     PageScroll::kSettingsMaxWidth, nullptr, content, this));
    // The callback holds a guarded pointer, which turns null when the page is destroyed, so a late
    // call does nothing.
    QPointer<AccountPage> page = this;
    m_observer = m_account.observe([page] {
        if (page)
            page->rebuild();
    });
    rebuild();
}

AccountPage::~AccountPage()
{
    // The account is only referenced and can outlive the page, so the registration has to be taken
    // back here.
    m_account.removeObserver(m_observer);
}

void AccountPage::showEvent(QShowEvent* event)
{
    // Asked at each showing and not just at construction, because one page can be hidden and shown
    // many times.
    m_account.refreshIfStale(true);
    QWidget::showEvent(event);
}

// Starts the sign-in with the account and hands the resulting address to the opener. startSignIn
// runs even where no opener is set; then only the opening is left out. The card's buttons name a
// method, while reopening passes none.
void AccountPage::signIn(const std::optional<QString>& method)
{
    const QUrl address = m_account.startSignIn(method);
    if (m_account.neighbours.openURL)
        m_account.neighbours.openURL(address);
}

void AccountPage::rebuild()
{
    // takeAt hands the item over to the caller, and a layout item does not own its widget, so both
    // are deleted.
    while (QLayoutItem* item = m_content->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Dropped on a redraw while signed out, so that after the next sign-in needsNotice decides
    // afresh whether the row appears.
    if (!m_account.signedIn())
        m_contributeRow = false;
    if (m_account.signedIn()) {
        m_shown = Shown::signedIn;
        auto* group = new SettingsGroup(std::nullopt, std::nullopt);
        auto* card = new QWidget;
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(20, 18, 20, 18);
        row->setSpacing(14);
        const std::optional<account::AccountUser>& user = m_account.user();
        const std::optional<QString> name = user ? user->name : std::nullopt;
        const std::optional<QString> email = user ? user->email : std::nullopt;
        row->addWidget(new Avatar(user, kAvatarSize));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(3);
        lines->addWidget(named(
            new PaletteText(accountTitle(name, email), {.size = 15, .weight = QFont::DemiBold})));
        // The address gets its own line only when the name took the title. With an empty name the
        // title already is the address, and this line would repeat it.
        if (name && !name->isEmpty() && email && !email->isEmpty())
            lines->addWidget(
                named(new PaletteText(*email, {.size = 12.5, .colour = palette::kInkSecondary})));
        lines->addWidget(named(new PaletteText(accountMethod(user ? user->provider : std::nullopt),
                                               {.size = 12, .colour = palette::kInkTertiary})));
        row->addLayout(lines);
        // Keeps at least 8 pixels between the text and the button, and takes up the spare width so
        // that the button sits at the far edge.
        row->addSpacerItem(
            new QSpacerItem(kBeforeSignOut, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* signOut = new SoftButton(L(QStringLiteral("account.signOut")));
        signOut->setEnabled(!m_account.deletingAccount());
        // Signing out draws this page anew, the button with it: posted, never inside its signal.
        connect(
            signOut, &QAbstractButton::clicked, this, [this] { m_account.signOut(); },
            Qt::QueuedConnection);
        row->addWidget(signOut);
        group->addRow(card);
        m_content->addWidget(group);
        // Once shown, the group stays while the user answers the notice that brought it up.
        if (featureContributeEnabled() && (m_contributeRow || Contribute::needsNotice())) {
            // From here on the flag keeps the row: a later rebuild adds it even if needsNotice has
            // turned false, as long as the feature switch is on.
            m_contributeRow = true;
            auto* contribute = new SettingsGroup(std::nullopt, std::nullopt);
            // "settings" is the source stored with the user's choice; "account" is the source
            // under which the sight of the notice is recorded.
            contribute->addRow(new ContributeSettingRow(Prefs::shared(), QStringLiteral("settings"),
                                                        ContributeSettingRow::Divider::none,
                                                        QStringLiteral("account")));
            m_content->addWidget(contribute);
        }
        auto* privacy =
            new PlainTextButton(L(QStringLiteral("main.page.privacy")) + QStringLiteral(" →"),
                                kPrivacyLinkSize, QFont::Medium, kBrandText);
        connect(privacy, &QAbstractButton::clicked, this,
                [this] { m_nav.setPage(MainPage::privacy); });
        auto* link = new QWidget;
        auto* linkRow = new QHBoxLayout(link);
        linkRow->setContentsMargins(kPrivacyLinkInset, 0, kPrivacyLinkInset, kPrivacyLinkBelow);
        linkRow->addWidget(privacy);
        linkRow->addStretch(1);
        m_content->addWidget(link);
        // The deletion's coroutine keeps this callback and may run it after the page is gone,
        // hence the guarded pointer. Each new section gets the same m_deleting object, so one
        // built in the middle of a deletion shows the indicator.
        QPointer<AccountPage> page = this;
        m_content->addWidget(new AccountDataSection(m_account, m_deleting, [page] {
            if (page)
                page->rebuild();
        }));
    } else if (!m_account.waiting() && !m_account.exchanging()) {
        m_shown = Shown::signInCard;
        auto* group = new SettingsGroup(std::nullopt, L(QStringLiteral("account.required")));
        auto* card = new QWidget;
        auto* stack = new QVBoxLayout(card);
        stack->setContentsMargins(20, 18, 20, 18);
        stack->setSpacing(4);
        stack->addWidget(named(new PaletteText(L(QStringLiteral("account.signInTitle")),
                                               {.size = 14, .weight = QFont::Medium})));
        stack->addWidget(named(new PaletteText(
            L(QStringLiteral("account.signInDetail")),
            {.size = 12.5, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped})));
        stack->addSpacing(14);
        stack->addWidget(new SignInButtons(
            kSignInButton, SignInButtons::Arrangement::sideBySide,
            [this] { signIn(QStringLiteral("google")); },
            [this] { signIn(QStringLiteral("email")); }));
        group->addRow(card);
        m_content->addWidget(group);
    } else {
        // An exchange takes precedence if the account is also waiting: the indicator then replaces
        // the cancel and reopen buttons.
        m_shown = m_account.exchanging() ? Shown::exchanging : Shown::pending;
        auto* control = new QWidget;
        auto* buttons = new QHBoxLayout(control);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(8);
        if (m_account.exchanging()) {
            buttons->addWidget(busyIndicator(kBusyIndicator));
        } else {
            auto* cancel = new SoftButton(L(QStringLiteral("account.cancel")));
            connect(cancel, &QAbstractButton::clicked, this, [this] {
                // Cancelling clears both traces of the pending sign-in, the stored entry and the
                // account's own waiting flag.
                platform::settings()->remove(account::kAuthPendingKey);
                m_account.setWaiting(false);
            });
            auto* reopen =
                new InkButton(L(QStringLiteral("account.reopen")), InkButton::Size::small);
            connect(reopen, &QAbstractButton::clicked, this, [this] { signIn(std::nullopt); });
            buttons->addWidget(cancel);
            buttons->addWidget(reopen);
        }
        auto* group = new SettingsGroup(std::nullopt, L(QStringLiteral("account.required")));
        group->addRow(
            new SettingRow(L(QStringLiteral("account.signInTitle")),
                           L(m_account.waiting() ? QStringLiteral("account.waiting")
                                                 : QStringLiteral("account.signInDetail")),
                           SettingRow::Divider::none, control));
        m_content->addWidget(group);
    }
    // Stands outside the branches, so an error is shown beneath whichever state was drawn, the
    // signed-in one included.
    if (const std::optional<QString>& error = m_account.error()) {
        auto* line = named(new PaletteText(
            *error, {.size = 12.5, .colour = kBrandText, .lines = TextStyle::Lines::wrapped}));
        line->setContentsMargins(4, 0, 4, 0);
        m_content->addWidget(line);
    }
}

} // namespace quillon::ui
