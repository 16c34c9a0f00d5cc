/*
 * Draws a cancelled or missed dictation's notices, its result card and its history detail without
 * a screen, and writes the results as PNG files under one prefix. The pills are painted directly
 * on a canvas, so they are finished at once. The card and the detail are real widgets: they are
 * shown hidden, the coroutine waits for their layout, and then they are rendered into images. A
 * single flag gathers the outcome of the writes, so one failed image still lets the later ones be
 * tried and decides the exit status at the end.
 */
#include "diagnostics/interface/RecoveryPreview.h"

#include "core/Files.h"
#include "core/StandardOutput.h"
#include "diagnostics/interface/PillPreview.h"
#include "history/HistoryItem.h"
#include "pill/PillDocking.h"
#include "pill/PillView.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "ui/main/HistoryDetail.h"
#include "ui/resultcard/ResultCard.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

namespace {

using pill::kBottomPanelSize;
using pill::kPreviewPadding;
using pill::kPreviewScale;
using pill::kPreviewSpacing;
using pill::kSidePanelSize;
using pill::PillDock;
using pill::PillModel;
using pill::PillPhase;

// Long enough for the card to lay out its rows.
constexpr Seconds kSettle{1.5};
// Caps the card's body, since the card is drawn at the size its contents ask for and a long
// session would otherwise give a very tall image.
constexpr double kCardBodyLimit = 460;
const QString kRestoreIcon = QStringLiteral("arrow.uturn.backward.circle.fill");
const QString kClipboardIcon = QStringLiteral("doc.on.clipboard");

// Sets just the fields a notice needs; the rest of the model keeps its defaults.
PillModel noticePill(const QString& text, const QString& action, const QString& icon, PillDock dock)
{
    PillModel model;
    model.phase = PillPhase::notice(text);
    model.noticeAction = action;
    model.noticeIcon = icon;
    model.dock = dock;
    return model;
}

bool writeImage(const QImage& image, const QString& path)
{
    // A null image becomes an empty byte array, the same value that is taken as a failed encoding,
    // so a missing image, a failed encoding and a failed write share the one error path below.
    const QByteArray png = image.isNull() ? QByteArray() : pill::encodePng(image);
    if (!png.isEmpty() && writeOutputFile(path, png))
        return true;
    // The temporary behind qPrintable lives until the end of this statement, so the pointer must
    // not be kept for later use.
    std::fputs(qPrintable(L(QStringLiteral("preview.writeFailed"), {path}) + u'\n'), stderr);
    return false;
}

QString sessionText(const QString& folder)
{
    // The size limit bounds the read; a failed read yields the same empty string as an empty file.
    const Result<QByteArray> bytes = readRegularFile(QDir(folder).filePath(SessionFiles::kSession),
                                                     SessionFiles::kTextFileLimitBytes);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

// One window's image: its name in the file name, what it shows, and whether it is drawn at the
// size its contents ask for or at the size it was given.
struct Shot
{
    enum class Size { ideal, given };
    QString name;
    std::unique_ptr<QWidget> widget;
    Size size;
};

QImage renderedAtPreviewScale(QWidget& widget)
{
    // The image is sized in device pixels while the pixel ratio keeps painting in widget
    // coordinates. At a scale of 2, a 300 by 200 widget fills a 600 by 400 image.
    QImage image(widget.size() * kPreviewScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPreviewScale);
    // A new QImage has undefined pixels, and DrawChildren alone leaves out the window background,
    // so unpainted areas would show garbage without this fill.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

QImage renderRecoveryPills()
{
    const PillModel cancelled =
        noticePill(L(QStringLiteral("cancel.notice")), L(QStringLiteral("cancel.restore")),
                   kRestoreIcon, PillDock::bottom);
    const PillModel missed =
        noticePill(L(QStringLiteral("paste.missed")), QString(), kClipboardIcon, PillDock::bottom);
    PillModel side = cancelled;
    side.dock = PillDock::right;

    const QSizeF bottom = kBottomPanelSize;
    const QSizeF column(bottom.width(), 2 * bottom.height());
    // The taller of the two columns sets the height. With bottom panels 100 high and a side panel
    // 240 high, the content is 240 high and the pair of bottom pills starts 40 below its top.
    const double contentHeight = std::max(column.height(), kSidePanelSize.height());
    pill::PreviewCanvas canvas(
        QSizeF(2 * kPreviewPadding + column.width() + kPreviewSpacing + kSidePanelSize.width(),
               2 * kPreviewPadding + contentHeight));
    QPainter& painter = canvas.painter();
    // Aligned at the bottom: the two bottom pills one above the other, then the side pill.
    const double baseline = kPreviewPadding + contentHeight;
    const double columnTop = baseline - column.height();
    pill::paintPill(painter, cancelled, QRectF(QPointF(kPreviewPadding, columnTop), bottom));
    pill::paintPill(painter, missed,
                    QRectF(QPointF(kPreviewPadding, columnTop + bottom.height()), bottom));
    pill::paintPill(painter, side,
                    QRectF(QPointF(kPreviewPadding + column.width() + kPreviewSpacing,
                                   baseline - kSidePanelSize.height()),
                           kSidePanelSize));
    return canvas.finish();
}

// The arguments are taken by value so that they live in the coroutine's own frame across the wait.
Task<int> runRecoveryPreview(Arguments arguments)
{
    // Indexes 0 and 1 hold the program and the switch, so four entries are needed for both the
    // prefix and the folder.
    if (arguments.size() < 4)
        co_return 2;
    const QString prefix = arguments.value(2);
    const QString folder = arguments.value(3);
    bool written = writeImage(renderRecoveryPills(), prefix + QStringLiteral("-pill.png"));

    // An unreadable or empty session still has its card, without rows.
    std::unique_ptr<ui::HostedResultCard> card =
        ui::makeResultCard(sessionText(folder), folder, {},
                           {.interactive = true,
                            .maxBodyHeight = kCardBodyLimit,
                            .whenEmpty = ui::ResultCardOptions::WhenEmpty::emptyCard});
    // Declared after the card, so these widgets are destroyed before the card object is.
    std::vector<Shot> shots;
    shots.push_back(
        {QStringLiteral("card"), std::unique_ptr<QWidget>(card->widget()), Shot::Size::ideal});
    // A folder that is no history item has no detail.
    if (const std::optional<HistoryItem> item = HistoryItem::load(folder))
        shots.push_back(
            {QStringLiteral("detail"),
             std::make_unique<ui::HistoryDetail>(*item, ui::HistoryDetail::Video::hidden),
             Shot::Size::given});
    for (Shot& shot : shots) {
        // Laid out as if shown, never on a screen.
        shot.widget->setAttribute(Qt::WA_DontShowOnScreen);
        shot.widget->show();
    }
    // One wait serves both widgets, because they were shown together in the loop above; suspending
    // here lets the event loop do their layout.
    co_await after(kSettle);
    for (Shot& shot : shots) {
        // The size is adjusted after the wait, as the rows that determine it must be laid out
        // first.
        if (shot.size == Shot::Size::ideal)
            shot.widget->adjustSize();
        // The write stands on the left of the && so that it runs even after an earlier failure;
        // swapping the operands would skip the remaining images.
        written = writeImage(renderedAtPreviewScale(*shot.widget),
                             prefix + u'-' + shot.name + QStringLiteral(".png")) &&
                  written;
    }
    if (!written)
        co_return 1;
    printLine(QStringLiteral("ok ") + prefix);
    co_return 0;
}

} // namespace quillon::diagnostics
