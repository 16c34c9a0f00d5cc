/*
 * Shows either the share panel or a grid of cards for one set of statistics computed at
 * construction, and writes PNG files when an environment variable asks for them. The mode chosen
 * in the constructor also decides what a show event does: cards are exported at once and the
 * failures kept, while the panel raises the shared toast and captures it from the screen after a
 * delay. Without the mode's variable, showing the widget writes nothing.
 */
#include "ui/insights/SharePreview.h"

#include "core/Files.h"
#include "history/History.h"
#include "platform/Displays.h"
#include "services/L.h"
#include "ui/insights/ShareActions.h"
#include "ui/insights/ShareCard.h"
#include "ui/insights/ShareHint.h"
#include "ui/insights/SharePanel.h"
#include "ui/looks/Palette.h"

#include <QBuffer>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

const char* const kCardExportVariable = "QUILLON_CARD_EXPORT";
const char* const kToastShotVariable = "QUILLON_TOAST_SHOT";
constexpr double kPanelDisplay = 368;
constexpr double kCardRadius = 10;

} // namespace

// A card that fails to draw or to be written doesn't stop the loop, so the failures come back in
// the order of the kinds. The result is also empty when no kind is offered.
std::vector<CardExportFailure> exportCards(const history::InsightStats& stats,
                                           const QString& prefix)
{
    std::vector<CardExportFailure> failures;
    for (const history::ShareCardKind kind : history::shareKinds(stats)) {
        const QString path = prefix + u'-' + history::rawValue(kind) + QStringLiteral(".png");
        const std::optional<RenderedCard> card = renderCard(kind, stats);
        if (!card) {
            failures.push_back({path, QStringLiteral("the card could not be drawn")});
            continue;
        }
        if (const Status written = writeOutputFile(path, card->png); !written)
            failures.push_back({path, written.error().message});
    }
    return failures;
}

SharePreview::SharePreview(Shows shows, QWidget* parent)
    : QWidget(parent)
    , m_shows(shows)
    , m_stats(history::InsightStats::compute(history::History::shared().usage(),
                                             history::storedInsightRange(),
                                             currentClock().wallTime()))
{
    setObjectName(shows == Shows::cards ? QStringLiteral("share.cards")
                                        : QStringLiteral("share.preview"));
    if (shows == Shows::panel) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new SharePanel(
                              m_stats, [] {}, kPanelDisplay, this),
                          0, Qt::AlignCenter);
        return;
    }
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    grid->setSpacing(kSpacing);
    const std::vector<history::ShareCardKind> kinds = history::shareKinds(m_stats);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        auto* card =
            new ShareCardView(kinds[i], m_stats, kShareCardSide * kCardScale, kCardRadius, this);
        // Cards fill the rows from the left: with three per row, index 4 lands in row 1, column 1.
        grid->addWidget(card, int(i) / kCardsPerRow, int(i) % kCardsPerRow,
                        Qt::AlignTop | Qt::AlignLeft);
    }
    // The stretch goes to the first row and column past the cards, which keeps them packed at the
    // top left. Seven cards take rows 0 to 2, and (7 + 3 - 1) / 3 gives row 3.
    grid->setRowStretch(int(kinds.size() + kCardsPerRow - 1) / kCardsPerRow, 1);
    grid->setColumnStretch(kCardsPerRow, 1);
}

void SharePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::kSidebar.in(*this));
}

void SharePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shows == Shows::cards) {
        // Runs again on every show event, and the new result replaces the earlier failures.
        if (qEnvironmentVariableIsSet(kCardExportVariable))
            m_failures = exportCards(m_stats, qEnvironmentVariable(kCardExportVariable));
        return;
    }
    if (!qEnvironmentVariableIsSet(kToastShotVariable))
        return;
    const QString path = qEnvironmentVariable(kToastShotVariable);
    ShareHint::shared().show(L(QStringLiteral("ins.share.pasteToast")), Seconds{kToastSeconds});
    std::weak_ptr<int> alive = m_alive;
    // The delay must stay shorter than the toast's own time (0.6 against 2 seconds), or the toast
    // is gone before the capture. The weak pointer is checked before `this` is used, since the
    // widget may be destroyed while the call waits.
    mainExecutor().postAfter(Seconds{kShotDelaySeconds}, [this, alive, path] {
        if (!alive.expired())
            takeToastShot(path);
    });
}

void SharePreview::takeToastShot(const QString& path)
{
    QWidget* panel = ShareHint::shared().panel();
    if (!panel || !panel->isVisible())
        return;
    // Cleared before the steps that can fail, so that each return below leaves the shot reported
    // as not written.
    m_shotWritten = false;
    const QRect area(panel->pos(), panel->size());
    const std::vector<platform::DisplayInfo> all = platform::displays().list();
    const std::optional<platform::DisplayInfo> display = platform::displayAt(all, area.center());
    if (!display)
        return;
    const QImage screen = platform::displays().capture(
        display->id, {.leaveOutOwnFloatingWindows = false, .showCursor = false});
    if (screen.isNull())
        return;
    // From desktop coordinates to pixels of the captured image: with a display starting at x 1440
    // and a scale of 2, a toast at x 1500 begins at pixel 120.
    const QRect pixels(((area.topLeft() - display->bounds.topLeft()) * display->scale).toPoint(),
                       area.size() * display->scale);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (screen.copy(pixels).save(&buffer, "PNG"))
        m_shotWritten = bool(writeOutputFile(path, png));
}

} // namespace quillon::ui
