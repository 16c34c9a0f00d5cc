/*
 * Builds the share panel: a header, a carousel with one card at a time, page dots, the action
 * buttons and a line for notes. The position in the list of kinds is the state they share; the
 * arrows, the arrow keys and the dots change it and then have the card, the arrows' enabled state
 * and the dots brought up to date together. Each action button renders the current card afresh
 * from the statistics, stops quietly if that fails, and otherwise hands the image on. Choosing a
 * file, opening a service and revealing a file go through replaceable functions, so the panel can
 * run without real dialogs or browsers.
 */
#include "ui/insights/SharePanel.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "ui/components/Buttons.h"
#include "ui/components/FileReveal.h"
#include "ui/insights/ShareCard.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/PaletteText.h"

#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace quillon::ui {

namespace {

constexpr int kSideMargin = 28;
constexpr int kTopMargin = 26;
constexpr int kBottomMargin = 14;
constexpr int kDotSpacing = 6;
constexpr int kDotSide = 6;
constexpr int kCurrentDotWidth = 16;
// Two neighbouring targets grown by 4 overlap by 2 points, since the gap between dots is 6.
constexpr int kDotHitGrowth = 4;
constexpr double kCardRadius = 14;
// A change of card cross-fades the two.
constexpr Reveal::Motion kCardFade{.in = std::chrono::milliseconds(180)};
// After the name of X or LinkedIn: their pages open in the browser.
const LabelIcon kServiceIcon{Icon::external,        11, 1.4, 5, LabelIcon::Side::trailing,
                             palette::kInkSecondary};

// Blocks in the dialog's own event loop until it closes. A cancelled dialog, or one without a
// file, gives nullopt, which the caller takes as no wish to save.
std::optional<QString> chooseSaveFile(QWidget* parent, const QString& proposed)
{
    QFileDialog dialog(parent, L(QStringLiteral("ins.share.save")));
    dialog.setObjectName(QStringLiteral("share.saveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PNG (*.png)"));
    // A name typed without an extension gets this one.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(shareSaveFolder());
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// The functions used when the caller gives none of its own.
SharePanel::Actions realActions()
{
    return {.chooseFile = chooseSaveFile,
            .openIntent = openShareIntent,
            .reveal = [](const QString& file) { revealInFileManager(file); }};
}

// A round button of one icon on a circle of the fill colour, the circle its target; an arrow's
// icon is mirrored in a right-to-left layout, so that it points the way it goes.
class RoundIconButton : public PaintedButton
{
public:
    enum class Mirroring { none, inRightToLeft };
    struct Look
    {
        int side;
        double iconSize;
        double weight;
        DynamicColor colour;
        double fill;
        double disabledFill;
        Mirroring mirroring;
    };
    static constexpr double kDisabledIconOpacity = 0.5;

    RoundIconButton(Icon icon, const QString& help, Look look, QWidget* parent)
        : PaintedButton(parent)
        , m_icon(icon)
        , m_look(look)
    {
        setFixedSize(look.side, look.side);
        // The button has no text, so the same words serve as its tooltip and as its name for
        // screen readers.
        setToolTip(help);
        setAccessibleName(help);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Takes clicks inside the circle and refuses the corners of the square widget. With a side of
    // 32 the centre is (16, 16): the point (16, 0) is 16 away and hits, the corner (0, 0) is about
    // 22.6 away and misses.
    bool hitButton(const QPoint& position) const override
    {
        // The centre is taken from a QRectF because the integer QRect would round it to 15 for a
        // side of 32 and shift the circle.
        const QPointF away = QPointF(position) - QRectF(rect()).center();
        return std::hypot(away.x(), away.y()) <= m_look.side / 2.0;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Moving the origin to the centre, scaling, and moving it back makes both the scale and
        // the mirroring work about the middle; without this the button would slide towards a
        // corner or flip out of its own area.
        painter.translate(centre);
        painter.scale(scale(), scale());
        // The whole painter is flipped, which shows in the icon alone because the circle is
        // symmetric.
        if (m_look.mirroring == Mirroring::inRightToLeft &&
            layoutDirection() == Qt::RightToLeft)
            painter.scale(-1, 1);
        painter.translate(-centre);
        QColor fill = palette::kFill.in(*this);
        fill.setAlphaF(float(isEnabled() ? m_look.fill : m_look.disabledFill));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        QColor colour = isEnabled() ? m_look.colour.in(*this) : palette::kInkTertiary.in(*this);
        // A disabled icon is dimmed twice: by the paler ink and by half opacity.
        if (!isEnabled())
            colour.setAlphaF(float(kDisabledIconOpacity));
        QRectF icon(0, 0, m_look.iconSize, m_look.iconSize);
        icon.moveCenter(centre);
        drawIcon(painter, m_icon, icon, colour, {.weight = m_look.weight}, appearanceOf(*this));
    }

private:
    Icon m_icon;
    Look m_look;
};

constexpr RoundIconButton::Look kArrowLook{.side = 32,
                                           .iconSize = 14,
                                           .weight = 1.6,
                                           .colour = palette::kInk,
                                           .fill = 0.9,
                                           .disabledFill = 0.4,
                                           .mirroring = RoundIconButton::Mirroring::inRightToLeft};
constexpr RoundIconButton::Look kCloseLook{.side = 26,
                                           .iconSize = 11,
                                           .weight = 1.5,
                                           .colour = palette::kInkSecondary,
                                           .fill = 0.8,
                                           .disabledFill = 0.8,
                                           .mirroring = RoundIconButton::Mirroring::none};

// The page dots: the current one long, each a target grown by 4 points, the first at the
// leading edge.
class PageDots : public QWidget
{
public:
    // The count and the current position stay fixed for the life of the strip; a change of card
    // brings a new one.
    PageDots(int count, int current, std::function<void(int)> select, QWidget* parent)
        : QWidget(parent)
        , m_count(count)
        , m_current(current)
        , m_select(std::move(select))
    {
        setObjectName(QStringLiteral("share.dots"));
        // The dot's 6 points plus 4 above and below, so that the grown targets lie wholly inside
        // the widget.
        setFixedHeight(kDotSide + 2 * kDotHitGrowth);
    }
    // The dot's frame, used for both painting and hit testing so that they agree. The row is
    // centred and reckoned from the left, then passed through visualRect for the layout direction.
    // Five dots with the third current are 4 * 12 + 16 = 64 wide; in a width of 300 they start at
    // 118, and the fourth stands at 118 + 12 + 12 + 22 = 164.
    QRectF dot(int position) const
    {
        const double total = (m_count - 1) * (kDotSide + kDotSpacing) + kCurrentDotWidth;
        double x = (width() - total) / 2;
        for (int i = 0; i < position; ++i)
            x += (i == m_current ? kCurrentDotWidth : kDotSide) + kDotSpacing;
        return visualRect(*this, QRectF(rect()),
                          {x, double(kDotHitGrowth),
                           double(position == m_current ? kCurrentDotWidth : kDotSide),
                           double(kDotSide)});
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < m_count; ++i) {
            QColor colour =
                i == m_current ? palette::kInk.in(*this) : palette::kInkTertiary.in(*this);
            if (i != m_current)
                colour.setAlphaF(0.5f);
            QPainterPath path;
            path.addRoundedRect(dot(i), kDotSide / 2.0, kDotSide / 2.0);
            painter.fillPath(path, colour);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Where two grown targets overlap, the lower position wins because it is tested first.
        for (int i = 0; i < m_count; ++i) {
            if (dot(i)
                    .adjusted(-kDotHitGrowth, -kDotHitGrowth, kDotHitGrowth, kDotHitGrowth)
                    .contains(event->position())) {
                m_select(i);
                return;
            }
        }
    }

private:
    int m_count;
    int m_current;
    std::function<void(int)> m_select;
};

// Puts widgets in a row without margins; a null entry stands for a stretch that pushes its
// neighbours apart. The box has no parent yet, and the layout it is added to takes it over
// together with its widgets.
QWidget* hStack(std::initializer_list<QWidget*> widgets, int spacing, bool trailingStretch)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        if (widget)
            layout->addWidget(widget);
        else
            layout->addStretch(1);
    }
    if (trailingStretch)
        layout->addStretch(1);
    return box;
}

} // namespace

SharePanel::SharePanel(history::InsightStats stats, std::function<void()> close, double display,
                       QWidget* parent)
    : SharePanel(std::move(stats), std::move(close), display, realActions(), parent)
{
}

// Both chooseFile and openIntent are called without a check, so they must be set; reveal may be
// left empty.
SharePanel::SharePanel(history::InsightStats stats, std::function<void()> close, double display,
                       Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_stats(std::move(stats))
    , m_close(std::move(close))
    , m_display(display)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("share.panel"));
    // Set before any child is made and before the direction is read below, so that the layouts,
    // the arrow icons and the arrow keys all follow the card's language and not the application's
    // direction.
    setLayoutDirection(shareLayoutDirection());
    setFixedWidth(kWidth);
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMargin);
    layout->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(
        new PaletteText(L(QStringLiteral("ins.share.title")),
                        {.size = 20, .weight = QFont::DemiBold, .letterSpacing = -0.3}));
    titles->addWidget(new PaletteText(
        L(QStringLiteral("ins.share.sub")),
        {.size = 13, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped}));
    header->addLayout(titles, 1);
    auto* closeButton =
        new RoundIconButton(Icon::close, L(QStringLiteral("fb.close")), kCloseLook, this);
    closeButton->setObjectName(QStringLiteral("share.close"));
    connect(closeButton, &QAbstractButton::clicked, this, [this] { m_close(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape acts while the focus is in the panel or one of its children, so it does not take the
    // key from the rest of the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_close(); });
    header->addWidget(closeButton, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addSpacing(20);

    // Carousel.
    m_carousel = new QHBoxLayout;
    m_carousel->setSpacing(12);
    m_previous =
        new RoundIconButton(Icon::prev, L(QStringLiteral("ins.share.prev")), kArrowLook, this);
    m_previous->setObjectName(QStringLiteral("share.previous"));
    m_next =
        new RoundIconButton(Icon::next, L(QStringLiteral("ins.share.next")), kArrowLook, this);
    m_next->setObjectName(QStringLiteral("share.next"));
    connect(m_previous, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { step(1); });
    m_carousel->addStretch(1);
    m_carousel->addWidget(m_previous, 0, Qt::AlignVCenter);
    m_carousel->addStretch(1);
    m_carousel->addWidget(m_next, 0, Qt::AlignVCenter);
    m_carousel->addStretch(1);
    layout->addLayout(m_carousel);
    // The arrow keys follow the reading direction.
    auto* left = new QShortcut(QKeySequence(Qt::Key_Left), this);
    auto* right = new QShortcut(QKeySequence(Qt::Key_Right), this);
    for (QShortcut* key : {left, right})
        key->setContext(Qt::WidgetWithChildrenShortcut);
    // The row of arrows is mirrored in a right-to-left layout and the next button stands on the
    // left, so Left moves on by one there and Right goes back.
    connect(left, &QShortcut::activated, this, [this, rtl] { step(rtl ? 1 : -1); });
    connect(right, &QShortcut::activated, this, [this, rtl] { step(rtl ? -1 : 1); });

    layout->addSpacing(18);
    // A lasting holder for the dots, as wide as the card: the strip inside is replaced at each
    // change while the holder keeps its place in the panel.
    m_dots = new QWidget(this);
    m_dots->setFixedWidth(qRound(m_display));
    auto* dotsHolder = new QVBoxLayout(m_dots);
    dotsHolder->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);
    layout->addSpacing(22);

    // Buttons.
    m_copy = new InkButton(QString(), InkButton::Size::small, this);
    m_copy->setObjectName(QStringLiteral("share.copy"));
    // Gives the button its text and icon now, because its width is measured further down to choose
    // between one row and two.
    showCopied(false);
    auto* saveButton =
        new SoftButton(L(QStringLiteral("ins.share.save")), SoftButton::Role::normal, this);
    saveButton->setObjectName(QStringLiteral("share.save"));
    saveButton->setLabelIcon(LabelIcon{Icon::download, 13, 1.5, 7});
    auto* xButton = new SoftButton(serviceName(ShareService::x), SoftButton::Role::normal, this);
    xButton->setObjectName(QStringLiteral("share.x"));
    xButton->setLabelIcon(kServiceIcon);
    // The visible label is the service's name alone; the full phrase goes to screen readers and
    // the tooltip.
    xButton->setAccessibleName(L(QStringLiteral("ins.share.on"), {serviceName(ShareService::x)}));
    xButton->setToolTip(xButton->accessibleName());
    auto* linkedInButton =
        new SoftButton(serviceName(ShareService::linkedIn), SoftButton::Role::normal, this);
    linkedInButton->setObjectName(QStringLiteral("share.linkedIn"));
    linkedInButton->setLabelIcon(kServiceIcon);
    linkedInButton->setAccessibleName(
        L(QStringLiteral("ins.share.on"), {serviceName(ShareService::linkedIn)}));
    linkedInButton->setToolTip(linkedInButton->accessibleName());
    auto* moreButton =
        new SoftButton(L(QStringLiteral("ins.share.more")), SoftButton::Role::normal, this);
    moreButton->setObjectName(QStringLiteral("share.more"));
    moreButton->setLabelIcon(LabelIcon{Icon::share, 13, 1.5, 6});
    m_anchor.attach(moreButton);
    connect(m_copy, &QAbstractButton::clicked, this, [this] { copy(); });
    connect(saveButton, &QAbstractButton::clicked, this, [this] { save(); });
    connect(xButton, &QAbstractButton::clicked, this, [this] { share(ShareService::x); });
    connect(linkedInButton, &QAbstractButton::clicked, this,
            [this] { share(ShareService::linkedIn); });
    connect(moreButton, &QAbstractButton::clicked, this, [this] { more(); });
    // The width all five buttons need side by side: their own widths, four gaps of 8, and 12 more
    // to keep the two groups apart, so 44 points beyond the buttons. Labels and icons must be set
    // before this, as they change the size hints.
    const int oneRow = m_copy->sizeHint().width() + saveButton->sizeHint().width() + 12 +
                       xButton->sizeHint().width() + linkedInButton->sizeHint().width() +
                       moreButton->sizeHint().width() + 4 * 8;
    // Longer labels, as some languages have, do not fit between the side margins, and the buttons
    // then go in two rows.
    if (oneRow <= kWidth - 2 * kSideMargin) {
        layout->addWidget(
            hStack({m_copy, saveButton, nullptr, xButton, linkedInButton, moreButton}, 8, false));
    } else {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(10);
        rows->addWidget(hStack({m_copy, saveButton}, 8, true));
        rows->addWidget(hStack({xButton, linkedInButton, moreButton}, 8, true));
        layout->addLayout(rows);
    }
    layout->addSpacing(8);
    // A single space stands for no note, so the line keeps its height and the panel does not jump
    // when a note appears.
    m_noteLine = new PaletteText(QStringLiteral(" "), {.size = 12.5,
                                                       .colour = palette::kInkSecondary,
                                                       .lines = TextStyle::Lines::wrapped,
                                                       .maxLines = kNoteMostLines,
                                                       .align = TextStyle::Align::centre});
    m_noteLine->setObjectName(QStringLiteral("share.note"));
    m_noteLine->setMinimumHeight(kNoteMinimumHeight);
    layout->addWidget(m_noteLine);
    // Comes last because it fills the carousel and the dots and sets the arrows, which must all
    // exist by then.
    showCard();
}

// Worked out from the statistics on each call, so no stored list can fall out of step with them.
// The callers take the last position as the size less 1 and so rely on there being at least one
// kind.
std::vector<history::ShareCardKind> SharePanel::kinds() const
{
    return history::shareKinds(m_stats);
}

// The stored position is capped at the last kind: a position of 5 in a list of 4 gives the kind at
// 3.
history::ShareCardKind SharePanel::currentKind() const
{
    const std::vector<history::ShareCardKind> all = kinds();
    return all[std::size_t(std::min<int>(m_index, int(all.size()) - 1))];
}

// Moves by delta and stops at the ends instead of wrapping round. The note is cleared even when
// the position stays: at 0, a step of -1 gives 0 again, the note goes and the card is not rebuilt.
void SharePanel::step(int delta)
{
    const int last = int(kinds().size()) - 1;
    const int moved = std::clamp(m_index + delta, 0, last);
    setNote(std::nullopt);
    if (moved == m_index)
        return;
    m_index = moved;
    showCard();
}

// Jumps straight to a position, as a click on a dot does, held within the list.
void SharePanel::select(int position)
{
    m_index = std::clamp(position, 0, int(kinds().size()) - 1);
    showCard();
}

// Builds the card for the current position and puts it in the carousel, fading from the old one if
// there is one. The arrows and dots are set from the same position here, so whoever changes the
// position must call this afterwards.
void SharePanel::showCard()
{
    const int count = int(kinds().size());
    const int shown = std::min(m_index, count - 1);
    // The card draws its shadow through an effect of its own, so its holder carries the fade.
    auto* holder = new QWidget(this);
    auto* holding = new QVBoxLayout(holder);
    holding->setContentsMargins(0, 0, 0, 0);
    auto* card = new ShareCardView(currentKind(), m_stats, m_display, kCardRadius, holder);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 36));
    // The card takes ownership of the effect, and a widget can carry just one, so a second effect
    // set on the card would remove the shadow.
    card->setGraphicsEffect(shadow);
    holding->addWidget(card);
    if (m_card) {
        // The old card cross-fades with the new one: out of the layout, it stays over its place
        // until it has faded, and goes with the next change.
        delete m_leaving;
        m_leaving = m_card;
        // The old widget's layout item is handed back, the caller's to delete.
        delete m_carousel->replaceWidget(m_card, holder);
        // The old holder begins fully shown and is then told to hide, which starts its fade at the
        // same time as the new holder's entry.
        m_leavingReveal = new Reveal(*m_leaving, kCardFade, Reveal::State::shown);
        m_leavingReveal->set(Reveal::State::hidden);
        m_cardReveal = Reveal::enter(*holder, kCardFade, Reveal::Entry::fromNow);
    } else {
        // The first card has nothing to fade from and is put in place without a motion.
        m_carousel->insertWidget(2, holder);
    }
    m_card = holder;
    // At the first card there is no way back and at the last no way on; with a single card both
    // arrows are off.
    m_previous->setEnabled(shown > 0);
    m_next->setEnabled(shown < count - 1);
    delete m_dots->layout()->takeAt(0);
    qDeleteAll(m_dots->findChildren<PageDots*>(Qt::FindDirectChildrenOnly));
    m_dots->layout()->addWidget(new PageDots(
        count, shown, [this](int position) { select(position); }, m_dots));
}

void SharePanel::setNote(const std::optional<QString>& note)
{
    // The optional is kept as well as the text, so that no note stays distinct from the blank
    // shown for it.
    m_note = note;
    m_noteLine->setText(note.value_or(QStringLiteral(" ")));
}

// Renders apart from the card on screen and without its display size, so the exported image does
// not depend on how large the panel shows it. An empty result makes each caller leave without
// touching the note or the clipboard.
std::optional<RenderedCard> SharePanel::renderCurrent() const
{
    return renderCard(currentKind(), m_stats);
}

void SharePanel::copy()
{
    const std::optional<RenderedCard> card = renderCurrent();
    if (!card)
        return;
    copyCardImage(*card);
    showCopied(true);
    setNote(std::nullopt);
    // The delayed step may come after the panel has been closed and destroyed; the weak pointer
    // has expired by then and the panel is not touched.
    std::weak_ptr<int> alive = m_alive;
    mainExecutor().postAfter(kCopiedFor, [this, alive] {
        if (!alive.expired())
            showCopied(false);
    });
}

// Keeps the flag, the label and the icon together: a check mark after copying, the copy icon
// otherwise.
void SharePanel::showCopied(bool copied)
{
    m_copied = copied;
    m_copy->setText(
        L(copied ? QStringLiteral("ins.share.copied") : QStringLiteral("ins.share.copy")));
    m_copy->setLabelIcon(LabelIcon{copied ? Icon::check : Icon::copy, 13, 1.5, 7});
}

// The card is rendered before the dialog opens, so a card that cannot be drawn does not first ask
// for a file name. The proposed name is made from the current wall time.
void SharePanel::save()
{
    const std::optional<RenderedCard> card = renderCurrent();
    if (!card)
        return;
    const std::optional<QString> file =
        m_actions.chooseFile(this, shareFileName(currentClock().wallTime()));
    // A cancelled dialog leaves the earlier note as it was.
    if (!file)
        return;
    const Status written = writeAtomically(*file, card->png);
    // On failure the writer's own message is shown in place of the confirmation.
    setNote(written ? L(QStringLiteral("ins.share.saved")) : written.error().message);
}

// The service is opened with a text message alone, and the picture travels by the clipboard for
// the user to paste. It is copied before the page opens, so that it is ready once the page has the
// focus.
void SharePanel::share(ShareService service)
{
    const std::optional<RenderedCard> card = renderCurrent();
    if (!card)
        return;
    copyCardImage(*card);
    m_actions.openIntent(service, shareMessage(currentKind(), m_stats));
    setNote(L(QStringLiteral("ins.share.pasteHint")));
    // The page that opens may cover the panel and its note, so the hint is also given as a toast
    // above all windows.
    ShareHint::shared().show(L(QStringLiteral("ins.share.pasteToast")), kToastFor);
}

// Writes the card to a temporary file and shows it in the file manager, from where it can go to
// any other program. If the write fails, the note gives the reason and nothing is revealed.
void SharePanel::more()
{
    const std::optional<RenderedCard> card = renderCurrent();
    if (!card)
        return;
    const Result<QString> file = writeShareTempFile(card->png, currentClock().wallTime());
    if (!file) {
        setNote(
            L(QStringLiteral("ins.share.moreFailed"), {file.error().message}, Values::isolated));
        return;
    }
    if (m_actions.reveal)
        m_actions.reveal(*file);
    // The note names the full path, so the file can be found even when no reveal function is set.
    setNote(L(QStringLiteral("ins.share.moreSaved"), {*file}, Values::isolated));
}

void SharePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::kCanvas.in(*this));
}

// Finds a button by its object name without the prefix: "copy" gives the one named "share.copy".
// The search goes through nested children, which it must, as the action buttons sit in row boxes;
// the result is null for an unknown name or for something that is not a button, such as "dots".
QAbstractButton* SharePanel::button(const QString& name) const
{
    return findChild<QAbstractButton*>(QStringLiteral("share.") + name);
}

} // namespace quillon::ui
