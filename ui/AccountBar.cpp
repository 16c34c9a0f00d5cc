/*
 * Builds the account controls: a bar with either a sign-in button or an avatar that opens the
 * account menu. TopBar observes the account and replaces its content when notified, so the widgets
 * inside it read the account once, in their constructors, and do not observe it themselves. A
 * rebuild also destroys the open menu, which is why menu actions are posted and close the menu
 * before they act. An Avatar shows an initial at first and changes to the picture if
 * loadAvatarPicture delivers one, provided that the widget still exists by then.
 */
#include "ui/AccountBar.h"

#include "account/Account.h"
#include "core/Executor.h"
#include "core/Text.h"
#include "services/FeatureSwitches.h"
#include "services/HttpTransport.h"
#include "services/L.h"
#include "ui/AccountPage.h"
#include "ui/Buttons.h"
#include "ui/Fonts.h"
#include "ui/PaletteText.h"

#include <QBuffer>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace quillon::ui {

namespace {

// Font size of the initial as a share of the avatar's width: an avatar 40 wide gets 16.8.
constexpr double kInitialScale = 0.42;
constexpr double kDisabledOpacity = 0.45;

// Takes a whole grapheme, so an emoji or an accented letter is not cut apart. For empty text the
// finder returns -1 and the result is empty.
QString firstCharacter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : QString();
}

// The row is also the context of the connection, so a posted action is dropped if the row is
// destroyed before it is delivered.
QWidget* menuRow(const QString& title, std::function<void()> action, bool enabled, QWidget* parent)
{
    auto* row = new SoftButton(title, SoftButton::Role::normal, parent);
    row->setEnabled(enabled);
    // Posted: an action may draw the bar anew, and the menu holding this row with it, which must
    // not happen inside the row's own signal.
    QObject::connect(row, &QAbstractButton::clicked, row, std::move(action), Qt::QueuedConnection);
    return row;
}

// The avatar button: the avatar on a round hover fill, the menu below it on a click.
class AvatarButton : public QAbstractButton
{
public:
    static constexpr int kSize = 28;
    static constexpr int kInset = 3;

    AvatarButton(MainNav& nav, account::Account& account, QWidget* parent)
        : QAbstractButton(parent)
    {
        // The avatar plus its margin on both sides: 28 + 2 * 3 = 34. The margin is where the hover
        // fill shows around the picture.
        setFixedSize(kSize + 2 * kInset, kSize + 2 * kInset);
        const std::optional<account::AccountUser>& user = account.user();
        setToolTip(user && user->email ? *user->email : L(QStringLiteral("main.page.account")));
        setAccessibleName(L(QStringLiteral("main.page.account")));
        auto* avatar = new Avatar(user, kSize, this);
        avatar->move(kInset, kInset);
        // Mouse events pass through the avatar to the button beneath it; otherwise the child would
        // take the clicks.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* menu = new QMenu(this);
        auto* holder = new QWidgetAction(menu);
        // The plain menu pointer is good for as long as the callback exists: the action owns the
        // AccountMenu that stores it, and the menu owns the action.
        holder->setDefaultWidget(new AccountMenu(nav, account, [menu] { menu->close(); }));
        menu->addAction(holder);
        // popup() returns at once, unlike exec(), so no nested event loop runs inside the click
        // handler. The menu opens at the button's lower left corner.
        connect(this, &QAbstractButton::clicked, this,
                [this, menu] { menu->popup(mapToGlobal(QPoint(0, height()))); });
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        m_hovered = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        m_hovered = false;
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_hovered)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kFill.in(*this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_hovered = false;
};

} // namespace

// Each failure gives none, with no reason: a refused address, a transport error, a status other
// than 200, or a picture that is too large or unreadable. The address is taken by value so that it
// outlives the wait.
Task<std::optional<QImage>> loadAvatarPicture(QUrl address)
{
    if (!address.isValid() || !isPermittedAddress(address))
        co_return std::nullopt;
    HttpExchange exchange{HttpRequest{
        .url = address, .timeoutSeconds = kAvatarSeconds, .replyLimitBytes = kAvatarBytes}};
    const HttpOutcome outcome = co_await exchange;
    if (outcome.error || !outcome.reply || outcome.reply->status != 200)
        co_return std::nullopt;
    // QBuffer works on a byte array that it does not own, so the body is a local declared before
    // the buffer and the reader and is destroyed after them.
    QByteArray body = outcome.reply->body;
    QBuffer buffer(&body);
    QImageReader reader(&buffer);
    // A small file can still claim a huge picture: its size is checked before it is decoded.
    const QSize claimed = reader.size();
    // An image whose size cannot be read from its header is refused too, since its decoded size
    // would be unknown.
    if (!claimed.isValid() || claimed.width() > kAvatarLargestSide ||
        claimed.height() > kAvatarLargestSide)
        co_return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

// The name is preferred to the email address; "?" remains when there is no user or neither is set.
QString avatarInitial(const std::optional<account::AccountUser>& user)
{
    QString source = QStringLiteral("?");
    if (user && user->name)
        source = *user->name;
    else if (user && user->email)
        source = *user->email;
    return firstCharacter(source).toUpper();
}

Avatar::Avatar(const std::optional<account::AccountUser>& user, double size, QWidget* parent)
    : QWidget(parent)
    , m_initial(avatarInitial(user))
{
    setFixedSize(qRound(size), qRound(size));
    if (!user || !user->avatarURL)
        return;
    // Strict parsing makes a malformed address invalid instead of repairing it, and
    // loadAvatarPicture then returns none.
    const QUrl address(*user->avatarURL, QUrl::StrictMode);
    // The result is posted to the main executor, and the guards are tested when the posted
    // function runs, not when it is queued, because the widget can be destroyed in between.
    // Without a picture the initial stays.
    auto apply = [self = QPointer<Avatar>(this),
                  alive = std::weak_ptr<int>(m_alive)](std::optional<QImage> picture) {
        mainExecutor().post([self, alive, picture = std::move(picture)] {
            if (!self || !alive.lock() || !picture)
                return;
            self->m_picture = picture;
            self->update();
        });
    };
    spawn(mainExecutor(), loadAvatarPicture(address), std::move(apply));
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by half the pen width, so the outline one pixel wide lies wholly within the widget: at
    // size 40 the circle runs from 0.5 to 39.5.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.fillPath(clip, palette::kFill.in(*this));
    if (m_picture) {
        painter.setClipPath(clip);
        // Scales the picture to cover the square and centres it. One of 200 by 100 in a 40 by 40
        // avatar becomes 80 by 40, drawn at x = (40 - 80) / 2 = -20, and the clip removes both
        // sides.
        const QSizeF scaled =
            QSizeF(m_picture->size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                   scaled),
            *m_picture);
        // The clip must be off before the outline is drawn, or it would cut away the outer half of
        // the line.
        painter.setClipping(false);
    } else {
        painter.setFont(systemFont(width() * kInitialScale, QFont::DemiBold));
        painter.setPen(palette::kInkSecondary.in(*this));
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }
    painter.setPen(QPen(palette::kLine.in(*this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
}

// The rows keep references to nav and account, so both must outlive the menu. The account's state
// is read only here; a later change shows when a new menu is built.
AccountMenu::AccountMenu(MainNav& nav, account::Account& account, std::function<void()> close,
                         QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 16, 6, 6);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 0, 10, 8);
    header->setSpacing(12);
    const std::optional<account::AccountUser>& user = account.user();
    header->addWidget(new Avatar(user, 40));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    const std::optional<QString> name = user ? user->name : std::nullopt;
    const std::optional<QString> email = user ? user->email : std::nullopt;
    lines->addWidget(
        new PaletteText(accountTitle(name, email), {.size = 14, .weight = QFont::DemiBold}));
    // The address gets a line of its own only beside a non-empty name, so that an account with
    // just one of the two has a single line.
    if (name && !name->isEmpty() && email && !email->isEmpty())
        lines->addWidget(new PaletteText(*email, {.size = 12, .colour = palette::kInkSecondary}));
    header->addLayout(lines, 1);
    layout->addLayout(header);
    layout->addWidget(menuRow(
        L(QStringLiteral("menu.accountSettings")),
        [&nav, close] {
            close();
            nav.setPage(MainPage::account);
        },
        true, this));
    auto* signOut = menuRow(
        L(QStringLiteral("account.signOut")),
        [&account, close] {
            // Closing comes first because signing out can notify the bar, whose rebuild deletes
            // the menu that close refers to.
            close();
            account.signOut();
        },
        !account.deletingAccount(), this);
    // The row is already disabled in this state; the effect also draws it at 45 percent opacity.
    if (account.deletingAccount()) {
        auto* dim = new QGraphicsOpacityEffect(signOut);
        dim->setOpacity(kDisabledOpacity);
        signOut->setGraphicsEffect(dim);
    }
    layout->addWidget(signOut);
}

TopBar::TopBar(MainNav& nav, account::Account& account, QWidget* parent)
    : QWidget(parent)
    , m_nav(nav)
    , m_account(account)
{
    setObjectName(QStringLiteral("account.topBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    // The observer holds a guarded pointer, so a notification that arrives after the bar is gone
    // does nothing.
    QPointer<TopBar> bar = this;
    m_observer = m_account.observe([bar] {
        if (bar)
            bar->rebuild();
    });
    rebuild();
}

// The account is held by reference and must still exist here, so it has to outlive the bar.
TopBar::~TopBar()
{
    m_account.removeObserver(m_observer);
}

// Starts from an empty layout each time. takeAt() hands over the item but not its widget, so both
// are deleted; deleting the avatar button takes its menu along.
void TopBar::rebuild()
{
    while (QLayoutItem* item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The switch is read only during a rebuild, so a change to it shows at the next one. By this
    // point the old content is already gone.
    if (!featureAccountEnabled()) {
        hide();
        return;
    }
    if (m_account.signedIn()) {
        layout()->addWidget(new AvatarButton(m_nav, m_account, this));
    } else {
        auto* signIn = new SoftButton(L(QStringLiteral("account.signIn")));
        // Onboarding is not built: its sign-in prompt is the account tab.
        connect(signIn, &QAbstractButton::clicked, this,
                [this] { m_nav.setPage(MainPage::account); });
        layout()->addWidget(signIn);
    }
    // The two kinds of content differ in size, so the bar is fitted again after each change;
    // show() undoes an earlier hide().
    adjustSize();
    show();
}

void TopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette::kCanvas.in(*this);
    fill.setAlphaF(0.94f);
    QPainterPath capsule;
    // A corner radius of half the height makes both ends semicircles, whatever the width.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, fill);
}

AccountMenuPreview::AccountMenuPreview(MainNav& nav, account::Account& account, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    // The close callback is empty because the menu sits directly in this widget and there is no
    // popup to close.
    m_card = new AccountMenu(
        nav, account, [] {}, this);
    layout->addWidget(m_card, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch();
}

void AccountMenuPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::kCanvas.in(*this));
    // Painted from the card's current geometry, so the background follows the card wherever the
    // layout puts it.
    painter.fillRect(m_card->geometry(), palette::kCard.in(*this));
}

} // namespace quillon::ui
