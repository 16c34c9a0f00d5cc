/*
 * Renders sample pills and the result card into one image, and holds the canvas and PNG helpers
 * that other previews use. renderPillPreview first lays out the card off screen, because its size
 * decides the size of the canvas; then it paints the bottom pills, the card and the side pills
 * from left to right on a shared baseline. Each pill is painted from a throwaway PillModel that
 * sampleModel fills, so no controller is involved. The finished image goes through writePreview,
 * which encodes it in memory before touching the output path.
 */
#include "diagnostics/interface/PillPreview.h"

#include "core/Files.h"
#include "core/StandardOutput.h"
#include "input/Shortcuts.h"
#include "pill/PillDocking.h"
#include "pill/PillView.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "ui/resultcard/ResultCard.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <memory>

namespace quillon::pill {

namespace {

constexpr double kCardBodyLimit = 460;
constexpr int kPreviewElapsed = 73;
const QString kSampleTerm = QStringLiteral("GLM");
const QString kNoSession = QStringLiteral("（没有指定会话目录）");

// Filled by position in the lists below, so the order of the fields matters: phase, hovering,
// action text, prominent.
struct Sample
{
    PillPhase phase;
    bool hovering = false;
    QString action;
    bool prominent = false;
};

PillModel sampleModel(const Sample& sample, PillDock dock)
{
    PillModel model;
    model.hint = L(QStringLiteral("pill.hint.fn"), {input::shortcuts().talk().displayText()});
    model.elapsed = kPreviewElapsed;
    model.levels = previewLevels();
    // A sample without an action text gets the undo text, so the model's action is filled in even
    // for phases that are not notices.
    model.noticeAction = sample.action.isEmpty() ? L(QStringLiteral("learn.undo")) : sample.action;
    model.noticeProminent = sample.prominent;
    model.hovering = sample.hovering;
    model.phase = sample.phase;
    model.dock = dock;
    return model;
}

// The session's result, or the placeholder in the temporary folder.
std::pair<QString, QString> cardSource(const std::optional<QString>& sessionFolder)
{
    // No folder given, or a session file that cannot be read, both end at the placeholder text, so
    // the preview still has a card text to lay out.
    if (sessionFolder) {
        const Result<QByteArray> bytes =
            readRegularFile(QDir(*sessionFolder).filePath(SessionFiles::kSession),
                            SessionFiles::kTextFileLimitBytes);
        if (bytes)
            return {QString::fromUtf8(*bytes), *sessionFolder};
    }
    return {kNoSession, QDir::tempPath()};
}

} // namespace

// Fixed values keep the image the same from run to run. They stay between 0.25 and 0.85: bar 0
// gets 0.25, and bar 2 gets 0.25 + 0.6 × |sin 1.8|, about 0.83.
std::vector<double> previewLevels()
{
    std::vector<double> levels(kLevelCount);
    for (int j = 0; j < kLevelCount; ++j)
        levels[size_t(j)] = 0.25 + 0.6 * std::abs(std::sin(0.9 * j));
    return levels;
}

// The painter is opened on the image in the initialiser list, which works because m_image is
// declared before m_painter. A size of 100 by 50 points allocates 200 by 100 pixels.
PreviewCanvas::PreviewCanvas(const QSizeF& size)
    : m_image((size * kPreviewScale).toSize(), QImage::Format_ARGB32_Premultiplied)
    , m_painter(&m_image)
{
    // A painter on an image starts left to right; the pill's window paints in the interface's
    // direction.
    m_painter.setLayoutDirection(QGuiApplication::layoutDirection());
    // From here on callers draw in points; the gradient below is already given in them and covers
    // the whole image, whose pixels start out undefined.
    m_painter.scale(kPreviewScale, kPreviewScale);
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor::fromRgbF(0.93f, 0.93f, 0.93f));
    background.setColorAt(1, QColor::fromRgbF(0.78f, 0.78f, 0.78f));
    m_painter.fillRect(QRectF(QPointF(0, 0), size), background);
}

// Ends the painter before the image is handed over, so the canvas takes no more drawing
// afterwards.
QImage PreviewCanvas::finish()
{
    m_painter.end();
    return m_image;
}

QByteArray encodePng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    // Both a buffer that does not open and an encoder that fails give an empty array, which
    // callers treat as the failure sign.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

int writePreview(const QImage& image, const QString& outputPath)
{
    // A null image counts as nothing to write: no file, no printed line, status 0.
    if (image.isNull())
        return 0;
    // Encoded in memory and written as a whole: the output path is never opened for the encoder,
    // so a FIFO or device there is refused instead of waited on.
    const QByteArray png = encodePng(image);
    if (png.isEmpty() || !writeOutputFile(outputPath, png)) {
        std::fputs(qPrintable(L(QStringLiteral("preview.writeFailed"), {outputPath}) + u'\n'),
                   stderr);
        return 1;
    }
    // The size is in pixels, twice the size in points for an image from PreviewCanvas.
    printLine(QStringLiteral("ok %1 %2").arg(image.width()).arg(image.height()));
    return 0;
}

QImage renderPillPreview(const std::optional<QString>& sessionFolder)
{
    const QString term = kSampleTerm;
    // Painted from top to bottom in this order. The list's length sets the height of the column,
    // so a new sample also makes the image taller.
    const std::vector<Sample> bottom{
        {PillPhase::idle()},
        {PillPhase::idle(), true},
        {PillPhase::starting()},
        {PillPhase::recording(), true},
        {PillPhase::processing(L(QStringLiteral("progress.firstLoadModel")))},
        {PillPhase::done(L(QStringLiteral("status.pasted")))},
        {PillPhase::notice(L(QStringLiteral("learn.added"), {term})), false,
         L(QStringLiteral("learn.undo"))},
        {PillPhase::notice(L(QStringLiteral("learn.ask"), {term})), false,
         L(QStringLiteral("learn.add")), true},
        {PillPhase::notice(L(QStringLiteral("cancel.notice"))), false,
         L(QStringLiteral("cancel.restore"))},
        {PillPhase::notice(L(QStringLiteral("account.signInLater"))), false,
         L(QStringLiteral("account.signIn"))},
    };
    // Painted from left to right; here the length of the list sets the width of the row.
    const std::vector<Sample> side{
        {PillPhase::idle()},
        {PillPhase::idle(), true},
        {PillPhase::recording(), true},
        {PillPhase::processing(L(QStringLiteral("progress.polish")))},
        {PillPhase::notice(L(QStringLiteral("learn.added"), {term})), false,
         L(QStringLiteral("learn.undo"))},
    };
    const auto [text, folder] = cardSource(sessionFolder);
    std::unique_ptr<ui::HostedResultCard> card = ui::makeResultCard(
        text, folder, {}, {.interactive = false, .maxBodyHeight = kCardBodyLimit});
    // Takes over deleting the widget. Being declared after the card, it is destroyed before it.
    // Without a card it stays null and the steps below leave the card out.
    std::unique_ptr<QWidget> cardWidget(card ? card->widget() : nullptr);
    if (cardWidget) {
        // Laid out as if shown, never on a screen.
        cardWidget->setAttribute(Qt::WA_DontShowOnScreen);
        cardWidget->show();
        // Pending layout work has to run before adjustSize(), and both before the size is read,
        // since the canvas is measured from it.
        QCoreApplication::processEvents();
        cardWidget->adjustSize();
    }
    const QSizeF cardSize = cardWidget ? QSizeF(cardWidget->size()) : QSizeF(0, 0);

    const QSizeF column(kBottomPanelSize.width(),
                        kBottomPanelSize.height() * double(bottom.size()));
    const QSizeF row(kSidePanelSize.width() * double(side.size()), kSidePanelSize.height());
    // The tallest of the three blocks sets the height, and the shorter ones leave their free space
    // at the top.
    const double contentHeight = std::max({column.height(), cardSize.height(), row.height()});
    // Both gaps are counted even without a card, matching the two steps x takes below.
    const QSizeF size(2 * kPreviewPadding + column.width() + kPreviewSpacing + cardSize.width() +
                          kPreviewSpacing + row.width(),
                      2 * kPreviewPadding + contentHeight);

    PreviewCanvas canvas(size);
    QPainter& painter = canvas.painter();
    // A row aligned at its bottom: the column of bottom pills, the card, the side pills.
    const double baseline = kPreviewPadding + contentHeight;
    double x = kPreviewPadding;
    for (size_t i = 0; i < bottom.size(); ++i) {
        // The column starts its full height above the baseline, so the last of the ten samples
        // ends exactly on it.
        const QRectF frame(x, baseline - column.height() + double(i) * kBottomPanelSize.height(),
                           kBottomPanelSize.width(), kBottomPanelSize.height());
        paintPill(painter, sampleModel(bottom[i], PillDock::bottom), frame);
    }
    x += column.width() + kPreviewSpacing;
    if (cardWidget) {
        // Rendered on its own at the preview's scale: its shadow effect does not draw through a
        // transformed painter.
        QImage cardImage((cardSize * kPreviewScale).toSize(), QImage::Format_ARGB32_Premultiplied);
        // Lets the card render in points and drawImage place it at its size in points, while its
        // pixels match the canvas's scale of 2.
        cardImage.setDevicePixelRatio(kPreviewScale);
        // Transparent, so that the gradient shows through wherever the card does not paint.
        cardImage.fill(Qt::transparent);
        // DrawChildren alone leaves out the widget's own window background, which would otherwise
        // cover the gradient around the card.
        cardWidget->render(&cardImage, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.drawImage(QPointF(x, baseline - cardSize.height()), cardImage);
    }
    x += cardSize.width() + kPreviewSpacing;
    // Painted before the side pills, since it lies under the whole row.
    painter.fillRect(QRectF(x, baseline - row.height(), row.width(), row.height()),
                     kPreviewBackdrop);
    for (size_t i = 0; i < side.size(); ++i) {
        const QRectF frame(x + double(i) * kSidePanelSize.width(), baseline - row.height(),
                           kSidePanelSize.width(), kSidePanelSize.height());
        paintPill(painter, sampleModel(side[i], PillDock::right), frame);
    }
    return canvas.finish();
}

int runPillPreview(const QString& outputPath, const std::optional<QString>& sessionFolder)
{
    return writePreview(renderPillPreview(sessionFolder), outputPath);
}

} // namespace quillon::pill
