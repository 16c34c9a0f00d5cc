/*
 * Paints a fixed set of recording pills into one image and can write that image to a file. Made-up
 * input events go through captionText, and the resulting captions, with a dock and a capture
 * count, become pill models that are painted into computed frames. Five bottom pills stack in a
 * column at the left and two side pills stand on a backdrop at the right.
 */
#include "diagnostics/interface/CapturePreview.h"

#include "diagnostics/interface/PillPreview.h"
#include "pill/CaptureCaption.h"
#include "pill/PillDocking.h"
#include "pill/PillView.h"

#include <QPainter>

namespace quillon::pill {

namespace {

constexpr int kPreviewElapsed = 14;
// Goes to the pill whole, without passing through captionText.
const QString kLongForeignCaption =
    QStringLiteral("Dreifachklick zum Auswählen von „Bitte geben Sie eine gültige E-Mail-Adresse "
                   "ein, damit wir…“");

// What differs from pill to pill; recordingModel keeps everything else the same, so differences in
// the image come from these three values.
struct Sample
{
    PillDock dock;
    int captures;
    std::optional<QString> caption;
};

InputEvent sample(InputEvent::Kind kind, double t)
{
    InputEvent event;
    event.kind = kind;
    event.t = t;
    event.x = 0.4;
    event.y = 0.4;
    return event;
}

PillModel recordingModel(const Sample& sample)
{
    PillModel model;
    model.phase = PillPhase::recording();
    model.elapsed = kPreviewElapsed;
    model.levels = previewLevels();
    model.dock = sample.dock;
    model.captures = sample.captures;
    model.captureCaption = sample.caption;
    return model;
}

} // namespace

QImage renderCapturePreview()
{
    InputEvent pointing = sample(InputEvent::Kind::point, 1);
    pointing.element = QStringLiteral("文本「Invalid email」");
    InputEvent drag = sample(InputEvent::Kind::drag, 3);
    drag.selectedText = QStringLiteral("把价格改成每月 15 美元，含税");
    InputEvent click = sample(InputEvent::Kind::click, 5);
    click.button = QStringLiteral("left");
    click.clickCount = 1;
    const QString pointed = captionText(pointing);

    // No capture yet, then a caption with counts of 1, 3 and the two-digit 12, and last a count of
    // 2 without a caption.
    const std::vector<Sample> column{
        {PillDock::bottom, 0, std::nullopt},      {PillDock::bottom, 1, pointed},
        {PillDock::bottom, 3, captionText(drag)}, {PillDock::bottom, 12, captionText(click)},
        {PillDock::bottom, 2, std::nullopt},
    };
    const std::vector<Sample> side{
        {PillDock::left, 2, pointed},
        {PillDock::right, 1, kLongForeignCaption},
    };
    const QSizeF columnSize(kBottomPanelSize.width(),
                            kBottomPanelSize.height() * double(column.size()));
    const QSizeF rowSize(kSidePanelSize.width() * double(side.size()), kSidePanelSize.height());
    // The taller of the two blocks sets the height; the other is centred beside it.
    const double contentHeight = std::max(columnSize.height(), rowSize.height());
    const QSizeF size(2 * kPreviewPadding + columnSize.width() + kPreviewSpacing + rowSize.width(),
                      2 * kPreviewPadding + contentHeight);

    PreviewCanvas canvas(size);
    QPainter& painter = canvas.painter();
    // A row centred vertically: the column of bottom pills, then the side pills on a backdrop.
    const double middle = kPreviewPadding + contentHeight / 2;
    double x = kPreviewPadding;
    for (size_t i = 0; i < column.size(); ++i) {
        // With five pills of height h, the column starts 2.5h above the middle, so the third (i =
        // 2) begins h/2 above it and is itself centred.
        const QRectF frame(x,
                           middle - columnSize.height() / 2 + double(i) * kBottomPanelSize.height(),
                           kBottomPanelSize.width(), kBottomPanelSize.height());
        paintPill(painter, recordingModel(column[i]), frame);
    }
    x += columnSize.width() + kPreviewSpacing;
    const QRectF backdrop(x, middle - rowSize.height() / 2, rowSize.width(), rowSize.height());
    painter.fillRect(backdrop, kPreviewBackdrop);
    for (size_t i = 0; i < side.size(); ++i) {
        // The frames touch without a gap, so together they cover the backdrop exactly.
        const QRectF frame(backdrop.left() + double(i) * kSidePanelSize.width(), backdrop.top(),
                           kSidePanelSize.width(), kSidePanelSize.height());
        paintPill(painter, recordingModel(side[i]), frame);
    }
    return canvas.finish();
}

int runCapturePreview(const QString& outputPath)
{
    return writePreview(renderCapturePreview(), outputPath);
}

} // namespace quillon::pill
