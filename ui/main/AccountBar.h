#pragma once
// The account's place in the main window: the small bar over the page's top trailing corner
// (sign in, or the user's round avatar with the account menu), the avatar itself (the picture
// when one loads, else an initial), the menu, and the still picture of the menu for the preview.

#include "account/AccountUser.h"
#include "core/Task.h"
#include "ui/main/MainPage.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

class QGraphicsDropShadowEffect;

#include <memory>
#include <optional>

namespace quillon::account {
class Account;
}

namespace quillon::ui {

// A picture from the user's profile: https only (or this machine's own address), at most
// kAvatarBytes, within kAvatarSeconds; none when any of that fails or it does not decode.
inline constexpr qsizetype kAvatarBytes = 2 * 1024 * 1024;
inline constexpr double kAvatarSeconds = 10;
inline constexpr int kAvatarLargestSide = 1024;
Task<std::optional<QImage>> loadAvatarPicture(QUrl address);

// The upper-case first character of the name, else of the address, else "?"; an empty name
// gives none.
QString avatarInitial(const std::optional<account::AccountUser>& user);

class Avatar : public QWidget
{
public:
    Avatar(const std::optional<account::AccountUser>& user, double size, QWidget* parent = nullptr);
    bool hasPicture() const { return m_picture.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initial;
    std::optional<QImage> m_picture;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The menu's content: who is signed in, then between dividers the account settings, then sign
// out; each row with its icon.
class AccountMenu : public QWidget
{
public:
    static constexpr int kWidth = 320;
    AccountMenu(MainNav& nav, account::Account& account, std::function<void()> close,
                QWidget* parent = nullptr);
};

class TopBar : public QWidget
{
public:
    static constexpr double kHaloRadius = 6;
    TopBar(MainNav& nav, account::Account& account, QWidget* parent = nullptr);
    ~TopBar() override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    MainNav& m_nav;
    account::Account& m_account;
    int m_observer = 0;
    QGraphicsDropShadowEffect* m_halo; // owned by the bar
};

// The menu on a card, for "--main-preview menu".
class AccountMenuPreview : public QWidget
{
public:
    AccountMenuPreview(MainNav& nav, account::Account& account, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The menu on its card: rounded, outlined, over a shadow.
    QWidget* m_card;
};

} // namespace quillon::ui
