// The account's bar: the avatar's initial, and its picture, fetched only over https or from this
// machine, within a size and a time limit, and never decoded when it claims a huge picture.

#include "ui/main/AccountBar.h"
#include "account/AccessTokenStore.h"
#include "account/Account.h"
#include "account/AccountUser.h"
#include "core/ScopedInstance.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/ui/HoverFrames.h"
#include "tests/ui/SignedInUser.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Palette.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

std::string png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST(AvatarInitial, TheFirstCharacterOfTheNameElseTheAddress)
{
    auto user = [](std::optional<QString> name, std::optional<QString> email) {
        account::AccountUser made;
        made.name = std::move(name);
        made.email = std::move(email);
        return std::optional(made);
    };
    const struct
    {
        std::optional<account::AccountUser> user;
        QString initial;
    } cases[] = {
        {std::nullopt, "?"},
        {user(QString("ada"), QString("z@example.org")), "A"},
        {user(QString::fromUtf8("émile"), std::nullopt), QString::fromUtf8("É")},
        {user(std::nullopt, QString("zoe@example.org")), "Z"},
        {user(QString(""), QString("zoe@example.org")), ""},
        {user(QString::fromUtf8("👩🏽‍💻 Dev"), std::nullopt),
         QString::fromUtf8("👩🏽‍💻")},
        {user(std::nullopt, std::nullopt), "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial.toStdString());
        EXPECT_EQ(avatarInitial(c.user), c.initial);
    }
}

TEST(AvatarPicture, LoadsFromThisMachineAndRefusesWhatIsTooBigOrNotSafe)
{
    quillon::testing::MockBackend server;
    const ScopedInstance<CurlTransport, HttpTransport> transport;
    server.script("/small.png", {.body = png({64, 64}), .contentType = "image/png"});
    server.script("/huge.png", {.body = png({4000, 10}), .contentType = "image/png"});
    server.script("/long.png",
                  {.body = std::string(kAvatarBytes + 1, 'x'), .contentType = "image/png"});
    server.script("/broken.png", {.body = "not a picture", .contentType = "image/png"});
    server.script("/gone.png", {.status = 404, .body = png({8, 8}), .contentType = "image/png"});
    const QString base = server.baseAddress();
    const struct
    {
        QString address;
        bool loads;
    } cases[] = {
        {base + "/small.png", true},   {base + "/huge.png", false},
        {base + "/long.png", false},   {base + "/broken.png", false},
        {base + "/gone.png", false},   {"http://example.org/small.png", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const auto outcome =
            quillon::testing::runOnMainLoop(loadAvatarPicture(QUrl(c.address)), 20);
        ASSERT_TRUE(outcome->done);
        const std::optional<QImage> picture = outcome->get();
        EXPECT_EQ(picture.has_value(), c.loads);
        if (picture) {
            EXPECT_EQ(picture->size(), QSize(64, 64));
        }
    }
    for (const auto& received : server.received())
        EXPECT_NE(received.path, "/etc/passwd");
}

} // namespace

namespace {

// What a screen reader says for the button.
QString spokenName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

class AccountBarStates : public quillon::test::SandboxTest
{
protected:
    // The token's store a sign-out clears, as the application's services put one in place.
    ScopedInstance<account::AccessTokenStore> m_tokenStore;
    account::Account::Scoped m_scopedAccount;
    account::Account& m_account = account::Account::shared();
    MainNav m_nav;
};

// Signing out from the avatar's menu draws the bar anew without the avatar, whose menu holds the
// row: the row outlives its own click, and the bar shows the sign-in once the click is done.
TEST_F(AccountBarStates, SignOutFromTheMenuDrawsTheBarAgainOnlyAfterItsRowsClick)
{
    settings().setBool("featureAccount", true);
    m_account.setSignedIn(true);
    QWidget host;
    auto* bar = new TopBar(m_nav, m_account, &host);
    const auto* menu = bar->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    const auto* holder = qobject_cast<QWidgetAction*>(menu->actions().value(0));
    ASSERT_TRUE(holder && holder->defaultWidget());
    QAbstractButton* signOut = nullptr;
    for (QAbstractButton* row : holder->defaultWidget()->findChildren<QAbstractButton*>())
        if (row->text() == L("account.signOut"))
            signOut = row;
    ASSERT_TRUE(signOut);
    const QPointer<QAbstractButton> alive = signOut;
    bool aliveAfterTheRowsAction = false;
    // Connected after the row's own action, so called after it while the row lives.
    QObject::connect(signOut, &QAbstractButton::clicked, bar,
                     [&] { aliveAfterTheRowsAction = !alive.isNull(); });
    signOut->click();
    EXPECT_TRUE(aliveAfterTheRowsAction) << "the bar deleted the menu's row inside its own signal";
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_account.signedIn());
    const auto buttons = bar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(spokenName(buttons[0]), L("account.signIn"));
}

TEST_F(AccountBarStates, SignInWhileSignedOutTheAvatarWhileSignedInNothingWithoutTheFeature)
{
    const account::AccountUser ada = test::ada();
    const struct
    {
        const char* name;
        bool feature;
        bool signedIn;
        bool shown;
        QString button; // the accessible name of the bar's one button
    } cases[] = {
        {"feature off", false, true, false, ""},
        {"signed out", true, false, true, L("account.signIn")},
        {"signed in", true, true, true, L("main.page.account")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings().setBool("featureAccount", c.feature);
        m_account.setUser(c.signedIn ? std::optional(ada) : std::nullopt);
        m_account.setSignedIn(c.signedIn);
        QWidget host;
        auto* bar = new TopBar(m_nav, m_account, &host);
        host.show();
        EXPECT_EQ(bar->isVisible(), c.shown);
        std::vector<QAbstractButton*> buttons;
        for (QAbstractButton* button :
             bar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            buttons.push_back(button);
        if (!c.shown)
            continue;
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(spokenName(buttons[0]), c.button);
        if (c.signedIn) {
            EXPECT_EQ(buttons[0]->toolTip(), QString("ada@example.org"));
        } else {
            int prompted = 0;
            m_account.neighbours.promptSignIn = [&prompted] { ++prompted; };
            m_nav.setPage(MainPage::home);
            buttons[0]->click();
            EXPECT_EQ(prompted, 1) << "sign-in opens the onboarding's sign-in step";
            EXPECT_EQ(m_nav.page(), MainPage::home) << "and leaves the window's page";
        }
        // Signing out elsewhere swaps the avatar for the sign-in button.
        m_account.setSignedIn(!c.signedIn);
        const auto after = bar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(after.size(), 1);
        EXPECT_EQ(spokenName(after[0]), c.signedIn ? L("account.signIn") : L("main.page.account"));
    }
}

} // namespace

namespace {

bool near(QColor pixel, QRgb expected, int tolerance)
{
    const QColor want = QColor::fromRgb(expected);
    return std::abs(pixel.red() - want.red()) <= tolerance &&
           std::abs(pixel.green() - want.green()) <= tolerance &&
           std::abs(pixel.blue() - want.blue()) <= tolerance;
}

// The menu's still picture: the menu on a rounded card in a hairline over a shadow, its header and
// rows parted by dividers, each row with its icon.
TEST_F(AccountBarStates, ThePreviewCardIsRoundedOutlinedAndShadowedAndItsRowsHaveIconsAndDividers)
{
    const account::AccountUser ada = test::ada();
    m_account.setUser(ada);
    m_account.setSignedIn(true);
    AccountMenuPreview preview(m_nav, m_account);
    preview.resize(420, 320);
    preview.show();
    QCoreApplication::processEvents();
    const AccountMenu* menu = nullptr;
    for (QWidget* child : preview.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<AccountMenu*>(child))
            menu = found;
    ASSERT_TRUE(menu);
    const QRect card(menu->mapTo(&preview, QPoint(0, 0)), menu->size());
    const QImage image = preview.grab().toImage();
    const QRgb canvas = palette::kCanvas.light();
    const QRgb line = palette::kLine.light();
    const QRgb white = palette::kCard.light();

    EXPECT_FALSE(near(image.pixelColor(card.topLeft() + QPoint(1, 1)), white, 2))
        << "a square corner";
    EXPECT_TRUE(near(image.pixelColor(card.left(), card.center().y()), line, 12))
        << "no outline";
    const QColor below = image.pixelColor(card.center().x(), card.bottom() + 4);
    EXPECT_LT(qGray(below.rgb()), qGray(canvas) - 3) << "no shadow under the card";

    // Dividers: rows of the card's hairline colour across its inside.
    int dividers = 0;
    bool inDivider = false;
    for (int y = card.top() + 2; y < card.bottom() - 2; ++y) {
        bool across = true;
        for (int x = card.left() + 8; x < card.right() - 8 && across; x += 4)
            across = near(image.pixelColor(x, y), line, 6);
        dividers += across && !inDivider ? 1 : 0;
        inDivider = across;
    }
    EXPECT_EQ(dividers, 2);

    for (const QString& title : {L("menu.accountSettings"), L("account.signOut")}) {
        SCOPED_TRACE(title.toStdString());
        QAbstractButton* row = nullptr;
        for (QAbstractButton* button : menu->findChildren<QAbstractButton*>())
            if (button->text() == title)
                row = button;
        ASSERT_TRUE(row);
        const QRect at(row->mapTo(&preview, QPoint(0, 0)), row->size());
        // The icon's 18-point frame 10 points in from the row's leading edge.
        int inked = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left() + 10; x < at.left() + 28; ++x)
                inked += qGray(image.pixel(x, y)) < 170 ? 1 : 0;
        EXPECT_GT(inked, 8) << "no icon";
        EXPECT_EQ(row->height(), 32);
    }
}

} // namespace

namespace {

// A page under the bar of a colour neither the canvas nor the fill has, in the light appearance.
class BlackPage : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// The signed-in bar and its avatar button over that page.
class SignedInBar : public AccountBarStates
{
protected:
    void SetUp() override
    {
        AccountBarStates::SetUp();
        settings().setBool("featureAccount", true);
        m_account.setUser(test::ada());
        m_account.setSignedIn(true);
        m_host.resize(200, 100);
        m_bar = new TopBar(m_nav, m_account, &m_host);
        m_bar->move(40, 30);
        m_host.show();
        QCoreApplication::processEvents();
        const auto buttons = m_bar->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(buttons.size(), 1u);
        m_avatar = buttons[0];
    }
    // The button's ring around the avatar, where only its own fill is drawn.
    QColor ring() const { return m_avatar->grab().toImage().pixelColor(m_avatar->width() / 2, 1); }

    BlackPage m_host;
    TopBar* m_bar = nullptr;
    QAbstractButton* m_avatar = nullptr;
};

TEST_F(SignedInBar, TheAvatarsFillStaysWhileItsMenuIsOpen)
{
    auto* menu = m_bar->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    const QRgb fill = palette::kFill.in(*m_avatar).rgb();
    EXPECT_FALSE(near(ring(), fill, 6)) << "filled at rest";
    m_avatar->click();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(near(ring(), fill, 6)) << "no fill while the menu is open";
    menu->close();
    EXPECT_FALSE(near(ring(), fill, 6)) << "still filled once the menu closed";
}

// Ease-out over the hover pace: half-way in time is three quarters of the way.
TEST_F(SignedInBar, TheAvatarsHoverFillFadesIn)
{
    quillon::testing::VirtualAnimationClock clock;
    const quillon::testing::HoverFrames frames =
        quillon::testing::hoverFrames(*m_avatar, motion::kHover, clock);
    EXPECT_NE(frames.rest, frames.end) << "the hover shows";
    EXPECT_NEAR(frames.halfWayAlong(), 0.75, 0.12);
}

// Over a dark page the capsule is ringed by a halo of the canvas's colour.
TEST_F(SignedInBar, TheBarIsHaloedInTheCanvasColour)
{
    const QImage image = m_host.grab().toImage();
    const QRect bar = m_bar->geometry();
    const QColor above = image.pixelColor(bar.center().x(), bar.top() - 2);
    const QColor far = image.pixelColor(bar.center().x(), bar.top() - 20);
    EXPECT_TRUE(near(far, qRgb(0, 0, 0), 2)) << "the halo reaches too far";
    EXPECT_GT(qGray(above.rgb()), 40) << "no halo of the light canvas just outside the bar";
}

} // namespace
