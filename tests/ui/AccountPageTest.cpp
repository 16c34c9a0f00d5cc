// The account tab over the shared account: what it shows in each state of the sign-in, the lines
// of the account card, and the sign-in buttons starting the browser sign-in with their method.

#include "ui/settings/AccountPage.h"
#include "account/AccessTokenStore.h"
#include "account/Account.h"
#include "account/AccountSettings.h"
#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/LifeCycle.h"
#include "core/ScopedInstance.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/L.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/SignedInUser.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/AccountBar.h"
#include "ui/settings/AccountDataSection.h"
#include "ui/settings/ContributeSettingRow.h"
#include "ui/settings/SignInButtons.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace quillon;
using namespace quillon::ui;

namespace {

class AccountTab : public test::SandboxTest
{
protected:
    VirtualTime m_time;
    // The token's store a sign-out clears, as the application's services put one in place.
    ScopedInstance<account::AccessTokenStore> m_tokenStore;
    account::Account::Scoped m_scopedAccount;
    account::Account& m_account = account::Account::shared();
    MainNav m_nav;
};

TEST_F(AccountTab, ShowsTheStateOfTheSignIn)
{
    const struct
    {
        const char* name;
        bool signedIn, waiting;
        AccountPage::Shown shown;
    } cases[] = {
        {"signed out", false, false, AccountPage::Shown::signInCard},
        {"waiting for the browser", false, true, AccountPage::Shown::pending},
        {"signed in", true, false, AccountPage::Shown::signedIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_account.setSignedIn(c.signedIn);
        m_account.setWaiting(c.waiting);
        AccountPage page(m_nav, m_account);
        EXPECT_EQ(page.shown(), c.shown);
        // A change of the account is drawn at once.
        m_account.setSignedIn(!c.signedIn);
        m_account.setWaiting(false);
        EXPECT_EQ(page.shown(),
                  c.signedIn ? AccountPage::Shown::signInCard : AccountPage::Shown::signedIn);
    }
}

TEST_F(AccountTab, TheButtonsStartTheSignInWithTheirMethodAndOpenItsAddress)
{
    std::vector<QUrl> opened;
    m_account.neighbours.openURL = [&](const QUrl& address) { opened.push_back(address); };
    for (const char* method : {"google", "email"}) {
        SCOPED_TRACE(method);
        m_account.setWaiting(false);
        AccountPage page(m_nav, m_account);
        SignInButtons* buttons = nullptr;
        for (QWidget* child : page.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<SignInButtons*>(child))
                buttons = found;
        ASSERT_TRUE(buttons);
        (QString(method) == "google" ? buttons->googleButton() : buttons->emailButton())->click();
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(QUrlQuery(opened.back()).queryItemValue("method"), QString(method))
            << opened.back().toString().toStdString();
        EXPECT_TRUE(settings().contains(account::kAuthPendingKey));
        EXPECT_EQ(page.shown(), AccountPage::Shown::pending);
    }
}

// Signing out draws the page anew without its sign-out button: the button outlives its own
// click, and the page shows the sign-in once the click is done.
TEST_F(AccountTab, SignOutDrawsThePageAgainOnlyAfterItsButtonsClick)
{
    settings().setBool("featureAccount", true);
    m_account.setSignedIn(true);
    AccountPage page(m_nav, m_account);
    QAbstractButton* signOut = nullptr;
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
        if (button->text() == L("account.signOut"))
            signOut = button;
    ASSERT_TRUE(signOut);
    const QPointer<QAbstractButton> alive = signOut;
    bool aliveAfterThePagesHandler = false;
    // Connected after the page's own handler, so called after it while the button lives.
    QObject::connect(signOut, &QAbstractButton::clicked, &page,
                     [&] { aliveAfterThePagesHandler = !alive.isNull(); });
    signOut->click();
    EXPECT_TRUE(aliveAfterThePagesHandler) << "the page deleted the button inside its own signal";
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_account.signedIn());
    EXPECT_EQ(page.shown(), AccountPage::Shown::signInCard);
}

// Signed in while the contribution notice is due, the page shows the contribution row; the group
// stays after the notice is answered, until the user signs out.
TEST_F(AccountTab, TheContributionRowShowsWhileItsNoticeIsDueAndStaysUntilSignOut)
{
    const auto rows = [](const AccountPage& page) {
        int count = 0;
        for (QWidget* child : page.findChildren<QWidget*>())
            count += dynamic_cast<ContributeSettingRow*>(child) ? 1 : 0;
        return count;
    };
    settings().setBool("featureContribute", true);
    settings().setBool("featureAccount", true);
    Contribute::ContributeEnvironment environment;
    environment.region = QStringLiteral("US");
    Contribute::switchAccount(QStringLiteral("user-1"));
    Contribute::storeServerDefault(QStringLiteral("on"));
    m_account.setSignedIn(true);
    ASSERT_TRUE(Contribute::needsNotice());
    AccountPage page(m_nav, m_account);
    EXPECT_EQ(rows(page), 1);
    Contribute::storeConsentChoice(true, QStringLiteral("settings"), WallTime());
    ASSERT_FALSE(Contribute::needsNotice());
    m_account.setWaiting(true); // any change of the account draws the page again
    m_account.setWaiting(false);
    EXPECT_EQ(rows(page), 1) << "the group stays while the user answers";
    m_account.setSignedIn(false);
    m_account.setSignedIn(true);
    EXPECT_EQ(rows(page), 0) << "gone once signed out";
}

// Signed in, the card leads with the user's 44-point avatar, and the privacy page is a plain link
// in the brand colour: its text on the page's own ground, no button around it.
TEST_F(AccountTab, TheCardLeadsWithTheAvatarAndThePrivacyLinkIsPlainBrandText)
{
    const account::AccountUser ada = test::ada();
    m_account.setUser(ada);
    m_account.setSignedIn(true);
    AccountPage page(m_nav, m_account);
    page.resize(800, 700);
    page.show();
    QApplication::processEvents();

    std::vector<Avatar*> avatars;
    for (QWidget* child : page.findChildren<QWidget*>())
        if (auto* avatar = dynamic_cast<Avatar*>(child))
            avatars.push_back(avatar);
    ASSERT_EQ(avatars.size(), 1u);
    EXPECT_EQ(avatars.front()->size(), QSize(44, 44));
    PaletteText* name = nullptr;
    for (QWidget* child : page.findChildren<QWidget*>())
        if (auto* text = dynamic_cast<PaletteText*>(child); text && text->text() == "Ada")
            name = text;
    ASSERT_TRUE(name);
    EXPECT_LT(avatars.front()->mapTo(&page, QPoint(43, 0)).x(), name->mapTo(&page, QPoint()).x())
        << "the avatar comes first";

    QAbstractButton* privacy = nullptr;
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
        if (button->text() == L("main.page.privacy") + " →")
            privacy = button;
    ASSERT_TRUE(privacy);
    const QImage image = page.grab().toImage();
    const QRect link(privacy->mapTo(&page, QPoint(0, 0)), privacy->size());
    const QColor outside = image.pixelColor(link.left() - 3, link.center().y());
    const QColor inside = image.pixelColor(link.left() + 1, link.top() + 1);
    EXPECT_EQ(inside, outside) << "the link has a ground of its own";
    int brand = 0;
    for (int y = link.top(); y <= link.bottom(); ++y)
        for (int x = link.left(); x <= link.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            brand += pixel.red() > 200 && pixel.green() < 150 && pixel.blue() < 130 ? 1 : 0;
        }
    EXPECT_GT(brand, 10) << "the link is not in the brand colour";
    privacy->click();
    EXPECT_EQ(m_nav.page(), MainPage::privacy);
}

// The Google button draws the Google mark in its four colours; the e-mail button has none of them.
TEST(SignInButtonLook, TheGoogleButtonDrawsItsMark)
{
    SignInButtons buttons(
        {230, 36}, SignInButtons::Arrangement::sideBySide, [] {}, [] {});
    const auto colours = [](QWidget* button) {
        const QImage image = button->grab().toImage();
        std::array<int, 4> found{};
        const QRgb marks[] = {0x4285F4, 0xEA4335, 0xFBBC05, 0x34A853};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                for (std::size_t i = 0; i < 4; ++i) {
                    const QColor mark = QColor::fromRgb(marks[i]);
                    if (std::abs(pixel.red() - mark.red()) +
                            std::abs(pixel.green() - mark.green()) +
                            std::abs(pixel.blue() - mark.blue()) <
                        40)
                        ++found[i];
                }
            }
        return found;
    };
    const std::array<int, 4> google = colours(buttons.googleButton());
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(google[i], 3) << "a colour of the mark is missing";
    }
    EXPECT_EQ(colours(buttons.emailButton()), (std::array<int, 4>{}));
}

// A title a little too wide shrinks only as far as it must (it still nearly fills its room); one
// far too wide stops at 80 % of its size, in whole pixels.
TEST(SignInButtonLook, ATitleShrinksOnlyAsFarAsItMust)
{
    const QSize size(230, 36);
    const QFont full = systemFont(ProviderButton::kTitleSize, QFont::Medium);
    const double room = size.width() - 2 * 12 - ProviderButton::kIconFrame - 10;
    const auto width = [](const QFont& font, const QString& text) {
        return QFontMetricsF(font).horizontalAdvance(text);
    };
    const QString fits = QStringLiteral("Google");
    ProviderButton fitting(fits, ProviderButton::Mark::google, size);
    EXPECT_EQ(width(fitting.titleFont(), fits), width(full, fits)) << "a title that fits";

    // Words added until the title is just wider than the room at the full size.
    QString title = QStringLiteral("Continue");
    while (width(full, title) <= room)
        title += QStringLiteral(" i");
    ProviderButton little(title, ProviderButton::Mark::envelope, size);
    const double shown = width(little.titleFont(), title);
    EXPECT_LE(shown, room);
    EXPECT_GE(shown, room * 0.93) << "shrunk further than it must";

    const QString long_ = QStringLiteral("Continue with a very long account name ").repeated(3);
    ProviderButton far(long_, ProviderButton::Mark::envelope, size);
    const int fullPixels = QFontInfo(full).pixelSize();
    EXPECT_EQ(far.titleFont().pixelSize(),
              int(std::ceil(fullPixels * ProviderButton::kLeastTitleScale)))
        << "a title far too wide stops at 80 %";
}

// The capsule is the button: a click on a corner outside it does nothing, and the tint shows
// only once the pointer is over the capsule.
TEST(SignInButtonLook, OnlyTheCapsuleTakesClicksAndTheTint)
{
    ProviderButton button(QStringLiteral("Google"), ProviderButton::Mark::google, {230, 36});
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, &button, [&clicks] { ++clicks; });
    button.show();
    EXPECT_FALSE(button.hovered()) << "shown without the pointer";
    const QPoint corner(1, 1);
    const QPoint middle = button.rect().center();
    QTest::mouseClick(&button, Qt::LeftButton, {}, corner);
    EXPECT_EQ(clicks, 0) << "a click outside the capsule";
    QTest::mouseClick(&button, Qt::LeftButton, {}, middle);
    EXPECT_EQ(clicks, 1);
    QMouseEvent outside(QEvent::MouseMove, QPointF(corner), button.mapToGlobal(QPointF(corner)),
                        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &outside);
    EXPECT_FALSE(button.hovered()) << "over the corner";
    QMouseEvent inside(QEvent::MouseMove, QPointF(middle), button.mapToGlobal(QPointF(middle)),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &inside);
    EXPECT_TRUE(button.hovered()) << "over the capsule";
}

TEST(AccountCard, NameAddressAndMethodLines)
{
    EXPECT_EQ(accountTitle(QString("Ada"), QString("ada@example.org")), QString("Ada"));
    EXPECT_EQ(accountTitle(std::nullopt, QString("ada@example.org")), QString("ada@example.org"));
    EXPECT_EQ(accountTitle(QString(""), std::nullopt), L("account.signedIn"));
    EXPECT_EQ(accountMethod(QString("google")), L("account.google"));
    EXPECT_EQ(accountMethod(QString("email")), L("account.email"));
    EXPECT_EQ(accountMethod(QString("apple")), L("account.signedIn"));
    EXPECT_EQ(accountMethod(std::nullopt), L("account.signedIn"));
}

// Answers each message box that opens by clicking the button with the given text, and keeps what
// each one said.
class DialogAnswers
{
public:
    explicit DialogAnswers(QString choice)
        : m_choice(std::move(choice))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answer(); });
        m_poll.start();
    }
    struct Seen
    {
        QString text;
        QString detail;
    };
    const std::vector<Seen>& seen() const { return m_seen; }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        m_seen.push_back({box->text(), box->informativeText()});
        for (QAbstractButton* button : box->buttons())
            if (button->text() == m_choice || box->buttons().size() == 1) {
                button->click();
                return;
            }
    }
    QString m_choice;
    QTimer m_poll;
    std::vector<Seen> m_seen;
};

class AccountDeletion : public ::testing::Test
{
protected:
    const QString kDelete = QStringLiteral("/api/account/delete");
    test::AccountScene m_scene;
    MainNav m_nav;

    void SetUp() override
    {
        m_scene.storeUser(R"({"id":"u1","name":"Ada","email":"ada@example.org"})");
        m_scene.storeToken("T1");
        ASSERT_TRUE(m_scene.account().signedIn());
    }
    // By its own type: without a meta-object of its own, findChild would take any group.
    static AccountDataSection* section(const AccountPage& page)
    {
        for (QWidget* child : page.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<AccountDataSection*>(child))
                return found;
        return nullptr;
    }
    static bool shows(const AccountPage& page, const QString& text)
    {
        for (const QWidget* child : page.findChildren<QWidget*>())
            if (const auto* line = dynamic_cast<const PaletteText*>(child);
                line && line->text() == text)
                return true;
        return false;
    }
};

TEST_F(AccountDeletion, CancellingTheConfirmationDeletesNothing)
{
    AccountPage page(m_nav, m_scene.account());
    ASSERT_TRUE(section(page) && section(page)->deleteButton());
    DialogAnswers answers(L("main.cancel"));
    section(page)->deleteButton()->click();
    m_scene.time.advance(5);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, L("account.deleteConfirmTitle"));
    EXPECT_TRUE(m_scene.transport.sentTo(kDelete).empty());
    EXPECT_TRUE(m_scene.account().signedIn());
    EXPECT_TRUE(section(page)->deleteButton());
}

// While it runs the button gives way to the progress indicator; the deleted account is told with
// the address it had, and the page is signed out behind it.
TEST_F(AccountDeletion, AConfirmedDeletionShowsItsProgressThenSaysItWasDeleted)
{
    m_scene.transport.reply(kDelete, 200, "{}", 2.0);
    AccountPage page(m_nav, m_scene.account());
    DialogAnswers answers(L("account.deleteConfirmButton"));
    section(page)->deleteButton()->click();
    m_scene.time.advance(0.5);
    ASSERT_TRUE(section(page));
    EXPECT_FALSE(section(page)->deleteButton()) << "the progress indicator, not the button";
    m_scene.time.advance(5);
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].text, L("account.deleted"));
    EXPECT_EQ(answers.seen()[1].detail, QStringLiteral("ada@example.org"));
    EXPECT_EQ(m_scene.transport.sentTo(kDelete).size(), 1u);
    EXPECT_EQ(page.shown(), AccountPage::Shown::signInCard);
}

TEST_F(AccountDeletion, AFailedDeletionIsTheGroupsFooterWithoutAnAlertAndTheButtonComesBack)
{
    m_scene.transport.reply(kDelete, 500, "{}");
    AccountPage page(m_nav, m_scene.account());
    DialogAnswers answers(L("account.deleteConfirmButton"));
    section(page)->deleteButton()->click();
    m_scene.time.advance(30);
    EXPECT_EQ(answers.seen().size(), 1u) << "the confirmation only";
    EXPECT_TRUE(m_scene.account().signedIn());
    ASSERT_TRUE(section(page));
    EXPECT_TRUE(section(page)->deleteButton());
    EXPECT_TRUE(shows(page, L("account.deleteFailed")));
}

TEST(AccountDeletionText, EachOutcomeSaysWhatCameOfIt)
{
    EXPECT_EQ(deletionResultText(account::DeletionOutcome::deleted), L("account.deleted"));
    EXPECT_EQ(deletionResultText(account::DeletionOutcome::unconfirmed),
              L("account.deleteUnknown"));
    EXPECT_EQ(deletionResultText(account::DeletionOutcome::notDeleted), std::nullopt);
}

} // namespace
