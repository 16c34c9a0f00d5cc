/*
 * Shows the account's state in a small bar: a sign-in button, or the user's avatar with a menu
 * under it. TopBar observes the account and, when told of a change, deletes its content and builds
 * it anew, so the avatar and menu read the user once, at construction. An avatar first paints an
 * initial and starts loading its picture; the result comes back through the main executor and is
 * dropped if the avatar has gone. The menu closes itself before it runs an action, since that
 * action can lead to a rebuild that deletes the menu.
 */
#include "ui/main/AccountBar.h"

#include "account/Account.h"
#include "core/Executor.h"
#include "core/Text.h"
#include "services/FeatureSwitches.h"
#include "services/HttpTransport.h"
#include "services/L.h"
#include "ui/components/Buttons.h"
#include "ui/components/Hovered.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/PaletteText.h"
#include "ui/settings/AccountPage.h"

#include <QBuffer>
#include <QGraphicsDropShadowEffect>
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

constexpr double kInitialScale = 0.42;
constexpr double kDisabledOpacity = 0.45;

// Cuts at a grapheme boundary rather than after one QChar, so a base letter with a combining
// accent, or an emoji of several code units, stays whole. For empty text the finder has no next
// boundary and the result is empty.
QString firstCharacter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : QString();
}

// A row's icon: a named icon of the set, or the sign-out mark (a door left by an arrow).
enum class RowIcon { account, signOut };

void drawRowIcon(QPainter& painter, RowIcon icon, const QRectF& frame, const QColor& colour,
                 Appearance appearance)
{
    if (icon == RowIcon::account) {
        drawIcon(painter, Icon::account, frame, colour, {}, appearance);
        return;
    }
    // Three strokes on the 20-unit grid: a frame open on its right side, the arrow's shaft passing
    // out through the opening, and its head. gridShape() then maps them into the frame.
    QPainterPath door;
    door.moveTo(11.5, 4.2);
    door.lineTo(4.6, 4.2);
    door.lineTo(4.6, 15.8);
    door.lineTo(11.5, 15.8);
    door.moveTo(8.6, 10);
    door.lineTo(16.4, 10);
    door.moveTo(13.4, 7);
    door.lineTo(16.4, 10);
    door.lineTo(13.4, 13);
    // The pen and brush are put back afterwards, so the caller's painter is unchanged for the
    // title.
    painter.save();
    painter.setPen(QPen(colour, iconLineWidth(frame.width()), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(gridShape(door, frame));
    painter.restore();
}

// One row of the menu: its icon and title on a rounded fill under the pointer.
class MenuRow : public Hovered<QAbstractButton>
{
public:
    static constexpr int kHeight = 32;
    static constexpr double kPadding = 10;
    static constexpr double kIconSize = 13;
    static constexpr double kIconFrame = 18;
    static constexpr double kSpacing = 10;
    static constexpr double kTitleSize = 13.5;
    static constexpr double kRadius = 7;

    MenuRow(RowIcon icon, const QString& title, std::function<void()> action, QWidget* parent)
        : Hovered(parent)
        , m_icon(icon)
    {
        setText(title);
        setAccessibleName(title);
        setFixedHeight(kHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
        // Posted: an action may draw the bar anew, and the menu holding this row with it, which
        // must not happen inside the row's own signal.
        connect(this, &QAbstractButton::clicked, this, std::move(action), Qt::QueuedConnection);
    }
    QSize sizeHint() const override { return {AccountMenu::kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled row shows no fill under the pointer, as a click on it does nothing.
        if (hovered() && isEnabled()) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(rect()), kRadius, kRadius);
            painter.fillPath(fill, palette::kFill.in(*this));
        }
        const bool mirrored = layoutDirection() == Qt::RightToLeft;
        // In a row 308 wide the icon's frame starts at 10, or at 280 when mirrored. The icon, 13
        // wide, is centred in that 18-wide frame, 2.5 in from its edge.
        const double iconLeft = mirrored ? width() - kPadding - kIconFrame : kPadding;
        drawRowIcon(painter, m_icon,
                    QRectF(iconLeft + (kIconFrame - kIconSize) / 2, (height() - kIconSize) / 2,
                           kIconSize, kIconSize),
                    palette::kInkSecondary.in(*this), appearanceOf(*this));
        // The title starts at 10 + 18 + 10 = 38. At a width of 308 it gets 260, running from 38 to
        // 298, or mirrored from 10 to 270, which keeps the same gap of 10 to the icon's frame.
        const double textStart = kPadding + kIconFrame + kSpacing;
        const QRectF text(mirrored ? kPadding : textStart, 0, width() - textStart - kPadding,
                          height());
        painter.setFont(systemFont(kTitleSize));
        painter.setPen(palette::kInk.in(*this));
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading, this->text());
    }

private:
    RowIcon m_icon;
};

// A row inset 6 on every side, as the menu holds its rows.
QWidget* insetRow(QWidget* row)
{
    // The holder has no parent until the caller adds it to a layout, which then gives it one.
    // Adding the row below moves the row into the holder, whatever parent it was created with. A
    // row 32 high makes a holder 44 high.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    layout->addWidget(row);
    return holder;
}

// The avatar button: the avatar on a round hover fill, the menu below it on a click.
class AvatarButton : public Hovered<QAbstractButton>
{
public:
    static constexpr int kSize = 28;
    static constexpr int kInset = 3;

    AvatarButton(MainNav& nav, account::Account& account, QWidget* parent)
        : Hovered(parent)
    {
        // 28 plus 3 on both sides makes 34, which leaves a ring of the hover fill visible around
        // the avatar.
        setFixedSize(kSize + 2 * kInset, kSize + 2 * kInset);
        const std::optional<account::AccountUser>& user = account.user();
        setToolTip(user && user->email ? *user->email : L(QStringLiteral("main.page.account")));
        setAccessibleName(L(QStringLiteral("main.page.account")));
        auto* avatar = new Avatar(user, kSize, this);
        avatar->move(kInset, kInset);
        // The avatar covers most of the button; letting mouse events through it is what makes a
        // press on the picture reach the button.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The menu is a child of the button and its action a child of the menu, and the action
        // takes ownership of the AccountMenu, so all of them go when the bar deletes the button.
        auto* menu = new QMenu(this);
        auto* holder = new QWidgetAction(menu);
        holder->setDefaultWidget(new AccountMenu(nav, account, [menu] { menu->close(); }));
        menu->addAction(holder);
        // The fill stays while the menu is open, though the pointer has gone onto the menu.
        connect(menu, &QMenu::aboutToShow, this, [this] { setOpen(true); });
        connect(menu, &QMenu::aboutToHide, this, [this] { setOpen(false); });
        // popup() returns at once instead of running an event loop inside the click. It takes
        // global coordinates, here those of the button's bottom left corner.
        connect(this, &QAbstractButton::clicked, this,
                [this, menu] { menu->popup(mapToGlobal(QPoint(0, height()))); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An open menu forces the full fill; otherwise the hover amount serves as its opacity, and
        // at zero nothing is painted. The avatar is a child widget and paints itself on top.
        const double amount = m_open ? 1 : hoverAmount();
        if (amount <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setOpacity(amount);
        painter.setBrush(palette::kFill.in(*this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    void setOpen(bool open)
    {
        m_open = open;
        update();
    }

    bool m_open = false;
};

} // namespace

// The address is taken by value because the coroutine suspends: its own copy lives on after the
// caller's has gone. The checks run from cheap to costly, and any failure gives nullopt with no
// reason.
Task<std::optional<QImage>> loadAvatarPicture(QUrl address)
{
    if (!address.isValid() || !isPermittedAddress(address))
        co_return std::nullopt;
    HttpExchange exchange{HttpRequest{
        .url = address, .timeoutSeconds = kAvatarSeconds, .replyLimitBytes = kAvatarBytes}};
    const HttpOutcome outcome = co_await exchange;
    // Just a plain 200 counts; other success codes carry no picture here either.
    if (outcome.error || !outcome.reply || outcome.reply->status != 200)
        co_return std::nullopt;
    // The buffer refers to this array and the reader to the buffer, so the three must be declared
    // in this order, which destroys the reader first and the array last.
    QByteArray body = outcome.reply->body;
    QBuffer buffer(&body);
    QImageReader reader(&buffer);
    // A small file can still claim a huge picture: its size is checked before it is decoded.
    const QSize claimed = reader.size();
    // An invalid size means the reader could not tell it from the data, and such a picture is
    // refused too. The largest accepted, 1024 by 1024, takes 4 MiB at 32 bits a pixel.
    if (!claimed.isValid() || claimed.width() > kAvatarLargestSide ||
        claimed.height() > kAvatarLargestSide)
        co_return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

QString avatarInitial(const std::optional<account::AccountUser>& user)
{
    QString source = QStringLiteral("?");
    // The test is whether a name is present, not whether it has text, so an empty name does not
    // fall back to the address.
    if (user && user->name)
        source = *user->name;
    else if (user && user->email)
        source = *user->email;
    // Upper-casing can lengthen the text: "ß" becomes "SS".
    return firstCharacter(source).toUpper();
}

Avatar::Avatar(const std::optional<account::AccountUser>& user, double size, QWidget* parent)
    : QWidget(parent)
    , m_initial(avatarInitial(user))
{
    setFixedSize(qRound(size), qRound(size));
    if (!user || !user->avatarURL)
        return;
    // Strict parsing leaves a malformed address invalid instead of repairing it;
    // loadAvatarPicture() then returns nothing and the initial stays.
    const QUrl address(*user->avatarURL, QUrl::StrictMode);
    // The avatar may be deleted while the picture loads, for instance by a rebuild of the bar, so
    // the callback holds weak handles and not a bare pointer.
    auto apply = [self = QPointer<Avatar>(this),
                  alive = std::weak_ptr<int>(m_alive)](std::optional<QImage> picture) {
        // The handles are tested inside the posted work, right before use, because the avatar can
        // also go between the posting and the running. No picture leaves the initial in place.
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
    // Half a pixel of inset keeps the outline, 1 wide and centred on this circle, within the
    // widget.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addEllipse(circle);
    // Painted under the picture too, so it shows through any transparent parts.
    painter.fillPath(clip, palette::kFill.in(*this));
    if (m_picture) {
        painter.setClipPath(clip);
        // Scales the picture to cover the square and centres it. One of 200 by 100 in an avatar of
        // 40 becomes 80 by 40, drawn from x = -20, and the clip cuts off the sides.
        const QSizeF scaled =
            QSizeF(m_picture->size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                   scaled),
            *m_picture);
        // The clip must end here, or it would cut away the outer half of the outline drawn below.
        painter.setClipping(false);
    } else {
        // The initial grows with the avatar: a width of 40 gives a size of 16.8.
        painter.setFont(systemFont(width() * kInitialScale, QFont::DemiBold));
        painter.setPen(palette::kInkSecondary.in(*this));
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }
    painter.setPen(QPen(palette::kLine.in(*this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
}

AccountMenu::AccountMenu(MainNav& nav, account::Account& account, std::function<void()> close,
                         QWidget* parent)
    : QWidget(parent)
{
    // Matches the width that MenuRow reports as its size hint.
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 14);
    header->setSpacing(12);
    const std::optional<account::AccountUser>& user = account.user();
    header->addWidget(new Avatar(user, 40));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    const std::optional<QString> name = user ? user->name : std::nullopt;
    const std::optional<QString> email = user ? user->email : std::nullopt;
    lines->addWidget(
        new PaletteText(accountTitle(name, email), {.size = 14, .weight = QFont::DemiBold}));
    // The address gets a second line only beside a name that has text; otherwise the title stands
    // alone.
    if (name && !name->isEmpty() && email && !email->isEmpty())
        lines->addWidget(new PaletteText(*email, {.size = 12, .colour = palette::kInkSecondary}));
    header->addLayout(lines);
    header->addStretch(1);
    layout->addLayout(header);
    layout->addWidget(hairline(this));
    // The row's action keeps a reference to the navigation and a copy of the close function, so
    // the navigation must outlive the menu.
    layout->addWidget(insetRow(new MenuRow(RowIcon::account,
                                           L(QStringLiteral("menu.accountSettings")),
                                           [&nav, close] {
                                               close();
                                               nav.setPage(MainPage::account);
                                           },
                                           this)));
    layout->addWidget(hairline(this));
    auto* signOut = new MenuRow(
        RowIcon::signOut, L(QStringLiteral("account.signOut")),
        [&account, close] {
            // The popup is closed first, because signing out can rebuild the bar and delete this
            // menu.
            close();
            account.signOut();
        },
        this);
    // Read once, when the menu is built; a later change shows after the bar is rebuilt.
    signOut->setEnabled(!account.deletingAccount());
    QWidget* signOutRow = insetRow(signOut);
    // MenuRow paints its icon and title in the same colours whether enabled or not, so the dimming
    // comes from an effect on the holder.
    if (account.deletingAccount()) {
        auto* dim = new QGraphicsOpacityEffect(signOutRow);
        dim->setOpacity(kDisabledOpacity);
        signOutRow->setGraphicsEffect(dim);
    }
    layout->addWidget(signOutRow);
}

TopBar::TopBar(MainNav& nav, account::Account& account, QWidget* parent)
    : QWidget(parent)
    , m_nav(nav)
    , m_account(account)
{
    setObjectName(QStringLiteral("account.topBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    // A halo of the canvas's own colour keeps the bar legible over the page scrolled under it.
    m_halo = new QGraphicsDropShadowEffect(this);
    m_halo->setBlurRadius(2 * kHaloRadius);
    m_halo->setOffset(0, 0);
    m_halo->setColor(palette::kCanvas.in(*this));
    setGraphicsEffect(m_halo);
    // The observer holds a guarded pointer, so a late call after the bar has gone does nothing.
    QPointer<TopBar> bar = this;
    m_observer = m_account.observe([bar] {
        if (bar)
            bar->rebuild();
    });
    // The first content is built here, as the observer is there for later changes.
    rebuild();
}

TopBar::~TopBar()
{
    // Uses the account, which must therefore outlive the bar.
    m_account.removeObserver(m_observer);
}

void TopBar::rebuild()
{
    // takeAt() hands over the item but does not delete its widget, so both are deleted, the widget
    // first because it is reached through the item. Deleting the avatar button takes its menu
    // along.
    while (QLayoutItem* item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With the feature off the bar stays empty and hidden; a later rebuild with it on fills the
    // bar and shows it again.
    if (!featureAccountEnabled()) {
        hide();
        return;
    }
    if (m_account.signedIn()) {
        layout()->addWidget(new AvatarButton(m_nav, m_account, this));
    } else {
        auto* signIn = new SoftButton(L(QStringLiteral("account.signIn")));
        // The onboarding's sign-in step, which the account's neighbours open.
        connect(signIn, &QAbstractButton::clicked, this, [this] {
            // Looked up at the click, not when the button is made; while no function is set, the
            // click does nothing.
            if (m_account.neighbours.promptSignIn)
                m_account.neighbours.promptSignIn();
        });
        layout()->addWidget(signIn);
    }
    // The two kinds of content differ in size. The avatar button, 34 square, makes a bar 44 square
    // with the margins of 5.
    adjustSize();
    show();
}

void TopBar::changeEvent(QEvent* event)
{
    // The effect stores a fixed colour, unlike the painting code that looks its colours up each
    // time, so it needs the new one on a palette change.
    if (event->type() == QEvent::PaletteChange)
        m_halo->setColor(palette::kCanvas.in(*this));
    QWidget::changeEvent(event);
}

void TopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette::kCanvas.in(*this);
    fill.setAlphaF(0.94f);
    QPainterPath capsule;
    // A radius of half the height gives round ends; a bar 44 square becomes a circle.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, fill);
}

namespace {

constexpr double kPreviewCardRadius = 12;
constexpr double kPreviewShadowOpacity = 0.12;
constexpr double kPreviewShadowRadius = 14;
constexpr double kPreviewShadowDrop = 4;

// The menu on a card: rounded, in a hairline outline, with a soft shadow under it.
class PreviewCard : public QWidget
{
public:
    explicit PreviewCard(QWidget* content)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, kPreviewShadowOpacity));
        // The effect's radius is the blur's extent, twice the shadow's radius.
        shadow->setBlurRadius(2 * kPreviewShadowRadius);
        shadow->setOffset(0, kPreviewShadowDrop);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(palette::kLine.in(*this), 1));
        painter.setBrush(palette::kCard.in(*this));
        painter.drawRoundedRect(inside, kPreviewCardRadius, kPreviewCardRadius);
    }
};

} // namespace

AccountMenuPreview::AccountMenuPreview(MainNav& nav, account::Account& account, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    // The shadow reaches up to 28 + 4 = 32 below the card, so a margin of 40 leaves it room.
    layout->setContentsMargins(40, 40, 40, 40);
    // There is no popup to close, so the close function is empty; the rows still act on the
    // navigation and the account.
    m_card = new PreviewCard(new AccountMenu(nav, account, [] {}));
    layout->addWidget(m_card, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch();
}

void AccountMenuPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::kCanvas.in(*this));
}

} // namespace quillon::ui
