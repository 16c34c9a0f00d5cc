/*
 * The account is copied into plain facts, one state is derived from them, and both the text column
 * and the card are built from that copy. The column is filled once per call and nothing in it
 * follows the account afterwards, so a change shows only when the step is built again. The card
 * likewise keeps its facts for life; its only moving part is the fade from the previous card's
 * signed-in state to its own, which starts when it is shown. Both faces of the card are drawn by
 * one routine on the same geometry.
 */
#include "onboarding/SignInStep.h"

#include "account/Account.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/components/BusyIndicator.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/CheckCircle.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/main/AccountBar.h"
#include "ui/settings/SignInButtons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon::onboarding {

namespace {

constexpr QSize kProviderButton{250, 38};
constexpr int kErrorAbove = 10;
constexpr double kErrorSize = 12.5;
constexpr int kCardPadding = 28;
constexpr int kCardSpacing = 16;
constexpr double kAvatar = 64;
constexpr double kCardRadius = 16;
constexpr QSize kBusyIndicator{48, 6};
// The signed-in line: the check circle at the text's size, a point lower, then the account.
constexpr int kSignedInSpacing = 9;
constexpr double kSignedInCheck = 15;
constexpr int kSignedInCheckBelow = 1;

} // namespace

SignInFacts SignInFacts::of(const account::Account& account)
{
    SignInFacts facts{.signedIn = account.signedIn(),
                      .exchanging = account.exchanging(),
                      .waiting = account.waiting(),
                      .serviceDown = account.signInServiceDown(),
                      .probing = account.probingSignIn(),
                      .error = account.error()};
    // With no user the e-mail and the name stay unset, which the texts below must allow for.
    if (account.user()) {
        facts.email = account.user()->email;
        facts.name = account.user()->name;
    }
    return facts;
}

SignInState signInStateOf(const SignInFacts& facts)
{
    // The order is the precedence when several flags are set: an account that is signed in and
    // still waiting counts as signed in, and an exchange under way outranks the wait for it.
    if (facts.signedIn)
        return SignInState::signedIn;
    if (facts.exchanging)
        return SignInState::finishing;
    if (facts.waiting)
        return SignInState::waiting;
    return SignInState::ready;
}

bool showsServiceDownNotice(const SignInFacts& facts)
{
    const SignInState state = signInStateOf(facts);
    // That leaves the waiting and ready states.
    return facts.serviceDown && state != SignInState::signedIn && state != SignInState::finishing;
}

bool showsSignInError(const SignInFacts& facts)
{
    if (!facts.error || signInStateOf(facts) == SignInState::signedIn)
        return false;
    // The error is compared by its localized text, so it must come from the same
    // "account.serviceDown2" string to be recognised as a repeat. It is held back only while the
    // notice itself shows: during the exchange the notice is hidden, and the same error appears.
    return !(showsServiceDownNotice(facts) && *facts.error == L("account.serviceDown2"));
}

QString signedInLine(const SignInFacts& facts)
{
    // An e-mail that is present but empty is passed over like a missing one.
    if (facts.email && !facts.email->isEmpty())
        return *facts.email;
    if (facts.name && !facts.name->isEmpty())
        return *facts.name;
    return L("account.signedIn");
}

void addSignInStep(QVBoxLayout& column, const SignInFacts& facts, const SignInActions& actions)
{
    const SignInState state = signInStateOf(facts);
    addStepText(column, L(state == SignInState::signedIn ? "onb.signin.done" : "onb.signin.title"),
                L("onb.signin.body"));
    switch (state) {
    case SignInState::signedIn: {
        auto* row = new QHBoxLayout;
        row->setSpacing(kSignedInSpacing);
        row->addWidget(new ui::CheckCircle(kSignedInCheck, palette::kGranted, kSignedInCheckBelow),
                       0, Qt::AlignTop);
        // The stretch of 1 gives the text the rest of the row, which keeps the check circle at the
        // leading edge.
        row->addWidget(makeText(signedInLine(facts), 14, QFont::Medium, palette::kInk), 1,
                       Qt::AlignTop);
        column.addLayout(row);
        break;
    }
    case SignInState::finishing: {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(ui::busyIndicator(kBusyIndicator));
        row->addWidget(
            makeText(L("onb.signin.finishing"), 13, QFont::Normal, palette::kInkMuted));
        row->addStretch();
        column.addLayout(row);
        break;
    }
    case SignInState::waiting: {
        addNote(column, L("account.waiting"));
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        auto* reopen = new OnboardingButton(L("onb.signin.reopen"), OnboardingButton::Look::link);
        auto* cancel = new OnboardingButton(L("account.cancel"), OnboardingButton::Look::link);
        // No method is named here, unlike the two buttons of the ready state. The function is
        // captured by copy because the actions are only borrowed for this call, while the click
        // comes later. It must be set: calling an empty std::function throws.
        QObject::connect(reopen, &QAbstractButton::clicked, reopen,
                         [signIn = actions.signIn] { signIn(std::nullopt); });
        QObject::connect(cancel, &QAbstractButton::clicked, cancel, actions.cancel);
        row->addWidget(reopen);
        row->addWidget(cancel);
        row->addStretch();
        addGap(column, kLinkAbove);
        column.addLayout(row);
        break;
    }
    case SignInState::ready:
        column.addWidget(new ui::SignInButtons(
            kProviderButton, ui::SignInButtons::Arrangement::stacked,
            [signIn = actions.signIn] { signIn(QStringLiteral("google")); },
            [signIn = actions.signIn] { signIn(QStringLiteral("email")); }));
        break;
    }
    // Placed after the switch because the notice can follow the controls of two different states;
    // the error comes last in the column.
    if (showsServiceDownNotice(facts)) {
        addNote(column, L("onb.signin.serviceDown2"));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* retry = new OnboardingButton(L("plan.retry"), OnboardingButton::Look::link);
        // While a probe runs the link is disabled, so it cannot ask for a second one, and the busy
        // indicator stands beside it.
        retry->setEnabled(!facts.probing);
        QObject::connect(retry, &QAbstractButton::clicked, retry, actions.retry);
        row->addWidget(retry);
        if (facts.probing)
            row->addWidget(ui::busyIndicator(kBusyIndicator));
        row->addStretch();
        addGap(column, kLinkAbove);
        column.addLayout(row);
    }
    if (showsSignInError(facts)) {
        addGap(column, kErrorAbove);
        column.addWidget(
            makeText(*facts.error, kErrorSize, QFont::Normal, palette::kAccent));
    }
}

namespace {

// The empty avatar's figure, a filled head and shoulders about 26 points high: an illustration in
// the faint line colour, not a text.
constexpr double kPersonHead = 13;
constexpr double kPersonShoulders = 26;

void paintPerson(QPainter& painter, QPointF centre, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // In the card the avatar's centre is at y 60: the head runs from 47 to 60, and the shoulders
    // from 61.5 to 74.5, the middle of their ellipse.
    const double top = centre.y() - kPersonShoulders / 2;
    painter.drawEllipse(QRectF(centre.x() - kPersonHead / 2, top, kPersonHead, kPersonHead));
    // The upper half of an ellipse whose top lies just under the head.
    const QRectF body(centre.x() - kPersonShoulders / 2, top + kPersonHead + 1.5, kPersonShoulders,
                      kPersonShoulders);
    // Qt counts these angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // spans the upper half and closes it with a flat base.
    painter.drawChord(body, 0, 180 * 16);
}

} // namespace

// The fade starts at the replaced card's state and not at this one's; showEvent() sends it to the
// new state.
SignInCard::SignInCard(SignInFacts facts, bool wasSignedIn, QWidget* parent)
    : QWidget(parent)
    , m_facts(std::move(facts))
    , m_signedIn(new ui::Fade(*this, kStateChange, wasSignedIn, QEasingCurve::InOutQuad))
{
    setFixedSize(sizeHint());
    setAccessibleName(m_facts.signedIn ? L("account.signedIn") : L("onb.signin.badge"));
}

QSize SignInCard::sizeHint() const
{
    // Padding, avatar, gap, a 16-point status line, gap, 26 points for the badge, padding: 56 + 64
    // + 32 + 16 + 26 = 194. paintFace() places its parts by the same numbers, so change them
    // together.
    return {kWidth, int(kCardPadding * 2 + kAvatar + kCardSpacing * 2 + 16 + 26)};
}

double SignInCard::signedInAmount() const
{
    return m_signedIn->value();
}

void SignInCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Set here and not in the constructor, so that the change plays once the card is on screen.
    m_signedIn->set(m_facts.signedIn);
}

void SignInCard::paintEvent(QPaintEvent*)
{
    // The background goes down before the local painter opens, since Qt allows only one active
    // painter on a widget at a time.
    ui::paintCard(*this, kCardRadius, palette::kCard.in(*this), palette::kLine.in(*this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double signedIn = m_signedIn->value();
    // The signed-out face is drawn first and the signed-in one over it, with opacities that add up
    // to 1: at a fade value of 0.25 they are 0.75 and 0.25. At either end a single face is
    // painted.
    for (const bool face : {false, true}) {
        const double shown = face ? signedIn : 1 - signedIn;
        if (shown <= 0)
            continue;
        // Keeps the opacity, and the pen, font and direction that paintFace() changes, from
        // reaching the next face.
        painter.save();
        painter.setOpacity(shown);
        paintFace(painter, face);
        painter.restore();
    }
}

void SignInCard::paintFace(QPainter& painter, bool signedIn)
{

    // From the top of the card the avatar runs from 28 to 92, the status line starts at 108 and
    // the badge capsule at 140, on both faces, so these parts stay in place during the fade.
    const QRectF avatar((width() - kAvatar) / 2, kCardPadding, kAvatar, kAvatar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kPanel.in(*this));
    painter.drawEllipse(avatar);
    if (!signedIn) {
        paintPerson(painter, avatar.center(), palette::kLine.in(*this));
    } else {
        painter.setFont(ui::systemFont(26, QFont::DemiBold));
        painter.setPen(palette::kInk.in(*this));
        painter.drawText(avatar, Qt::AlignCenter,
                         ui::avatarInitial(
                             account::AccountUser{.email = m_facts.email, .name = m_facts.name}));
        // The 22-point disc starts 18 points inside the avatar's right and bottom edges and so
        // hangs 4 points over them. In the card's colour it leaves a 2-point ring around the
        // 18-point check.
        const QRectF badge(avatar.right() - 18, avatar.bottom() - 18, 22, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kCard.in(*this));
        painter.drawEllipse(badge);
        // The check is cut out of the green: the card's disc shows through it.
        painter.fillPath(ui::checkCircleShape(badge.adjusted(2, 2, -2, -2)),
                         palette::kGranted.in(*this));
    }

    const double statusTop = avatar.bottom() + kCardSpacing;
    if (signedIn) {
        const QFont line = ui::systemFont(13, QFont::Medium);
        painter.setFont(line);
        painter.setPen(palette::kInk.in(*this));
        const QRectF status(12, statusTop, width() - 24, 16);
        // Eliding in the middle keeps both ends of a long address readable. Without an e-mail the
        // line stays blank; the name is not used here.
        painter.drawText(status, Qt::AlignCenter,
                         QFontMetrics(line).elidedText(m_facts.email.value_or(QString()),
                                                       Qt::ElideMiddle, int(status.width())));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kLine.in(*this));
        // Two bars stand in for the missing text. The lower one ends 23 points below the status
        // top, clear of the capsule, which begins at 32.
        painter.drawRoundedRect(QRectF((width() - 140) / 2.0, statusTop, 140, 8), 3, 3);
        painter.drawRoundedRect(QRectF((width() - 96) / 2.0, statusTop + 15, 96, 8), 3, 3);
    }

    const QFont badgeFont = ui::systemFont(12, QFont::DemiBold);
    const QString badgeText = signedIn ? L("account.signedIn") : L("onb.signin.badge");
    const QFontMetrics metrics(badgeFont);
    // Padding, dot, gap, text, padding: a text 60 points wide gives a capsule of 96. The dot and
    // text rectangles below use the same 12, 6 and 6.
    const double badgeWidth = 12 + 6 + 6 + metrics.horizontalAdvance(badgeText) + 12;
    const QRectF capsule((width() - badgeWidth) / 2, statusTop + 16 + kCardSpacing, badgeWidth,
                         metrics.height() + 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kPanel.in(*this));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // The status dot: the accent while nobody is signed in, the granted green once someone is
    // (a red dot beside "Signed in" reads as a fault).
    painter.setBrush((signedIn ? palette::kGranted : palette::kAccent).in(*this));
    // The dot at the badge's leading end, the text after it.
    const QRectF whole(rect());
    painter.drawEllipse(
        ui::visualRect(*this, whole, QRectF(capsule.left() + 12, capsule.center().y() - 3, 6, 6)));
    ui::paintInDirectionOf(painter, *this);
    painter.setFont(badgeFont);
    painter.setPen(palette::kInk.in(*this));
    // The left inset of 24 skips the padding, the dot and the gap. Only the dot and this text go
    // through visualRect(); the other parts are centred and look the same in either direction.
    painter.drawText(ui::visualRect(*this, whole, capsule.adjusted(12 + 6 + 6, 0, -12, 0)),
                     ui::visualAlignment(*this, Qt::AlignVCenter | Qt::AlignLeading), badgeText);
}

} // namespace quillon::onboarding
