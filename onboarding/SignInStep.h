#pragma once
// The sign-in step: the text column that starts the browser sign-in and follows it through the
// account's published state, and the card beside it that mirrors the account.

#include "ui/looks/Motion.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quillon::account {
class Account;
}

namespace quillon::onboarding {

// What the step reads of the account.
struct SignInFacts
{
    bool signedIn = false;
    bool exchanging = false;
    bool waiting = false;
    bool serviceDown = false;
    bool probing = false;
    std::optional<QString> error;
    std::optional<QString> email;
    std::optional<QString> name;

    static SignInFacts of(const account::Account& account);
};

enum class SignInState { signedIn, finishing, waiting, ready };
SignInState signInStateOf(const SignInFacts& facts);
bool showsServiceDownNotice(const SignInFacts& facts);
// The error, unless signed in or it repeats the service-down notice.
bool showsSignInError(const SignInFacts& facts);
// The signed-in row's text: the e-mail, else the name, else "account.signedIn".
QString signedInLine(const SignInFacts& facts);

struct SignInActions
{
    std::function<void(const std::optional<QString>& method)> signIn; // start and open
    std::function<void()> cancel;
    std::function<void()> retry;
};

// Adds the step's texts and controls to the column.
void addSignInStep(QVBoxLayout& column, const SignInFacts& facts, const SignInActions& actions);

// The card: avatar, status line and badge.
class SignInCard : public QWidget
{
public:
    static constexpr int kWidth = 240;
    // A change of whether someone is signed in cross-fades the card's faces.
    static constexpr std::chrono::milliseconds kStateChange{250};

    // `wasSignedIn`: the state of the card it replaces, which it changes from once on screen.
    SignInCard(SignInFacts facts, bool wasSignedIn, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // How far the signed-in face is drawn now: 0 signed out, 1 signed in.
    double signedInAmount() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything on the card that tells whether someone is signed in.
    void paintFace(QPainter& painter, bool signedIn);

    SignInFacts m_facts;
    ui::Fade* m_signedIn;
};

} // namespace quillon::onboarding
