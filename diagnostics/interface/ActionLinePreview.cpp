/*
 * Draws an action-line notice and a before-and-after pair of pasted texts from one fixed sample
 * session, then saves two pictures and a text file. The earlier text is joined from frozen
 * literals, while the current one goes through L and SessionWriter::shotLine, so a change in the
 * translations or the writer shows in the second text and not in the first. runActionLinePreview
 * builds the texts once and gives the same pair to the picture and the text file. The interface
 * language picks the sample and becomes part of the file names.
 */
#include "diagnostics/interface/ActionLinePreview.h"

#include "core/Files.h"
#include "core/StandardOutput.h"
#include "diagnostics/interface/PillPreview.h"
#include "pill/PillDocking.h"
#include "pill/PillView.h"
#include "services/L.h"
#include "session/SessionWriter.h"
#include "ui/looks/Fonts.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainterPath>

namespace quillon::pill {

namespace {

const QString kSampleFolder = QStringLiteral("/Users/you/.quillon/2026-12-01-1030-x7w4");
const QString kApp = QStringLiteral("Safari");

// The comparison image's measures, in points.
constexpr double kColumnPadding = 24;
constexpr double kBoxSpacing = 18;
constexpr double kTitleSpacing = 8;
constexpr double kBoxWidth = 520;
constexpr double kBoxPadding = 14;
constexpr double kBoxRadius = 14;
const QColor kPaper = QColor::fromRgbF(0.96f, 0.95f, 0.93f);

// Filled by position in sample(). The fields are all QString, so a swapped pair in either braced
// list would still compile; change the order here and in both lists together.
struct Sample
{
    QString pointed;
    QString sentence;
    QString clicked; // with its leading blank
    QString earlierTitle;
    QString currentTitle;
    QString earlierPoint; // the 0.7.1 line up to the screenshot path
    QString earlierClick;
};

Sample sample()
{
    // A prefix match: zh-Hans and other tags beginning with zh take the Chinese sample, anything
    // else the English one.
    if (currentUILanguage().startsWith(QLatin1String("zh")))
        return {QStringLiteral("文本「Invalid email」"),
                QStringLiteral("这个报错提示写错了，应该说邮箱格式不对。"),
                QStringLiteral(" 按钮「提交」"),
                QStringLiteral("以前（0.7.1）粘进 Claude 的文字"),
                QStringLiteral("现在"),
                QStringLiteral("> 指向 文本「Invalid email」 (00:07-00:09, Safari, "),
                QStringLiteral("> 点击 按钮「提交」 (00:14, Safari, ")};
    return {
        QStringLiteral("text「Invalid email」"),
        QStringLiteral("This error message is wrong, it should say the email format is invalid."),
        QStringLiteral(" button「Submit」"),
        QStringLiteral("Before (0.7.1), pasted into Claude"),
        QStringLiteral("Now"),
        QStringLiteral("> Point at text「Invalid email」 (00:07-00:09, Safari, "),
        QStringLiteral("> Click button「Submit」 (00:14, Safari, ")};
}

QString shot(int number)
{
    return QDir(kSampleFolder).filePath(QString::number(number) + QStringLiteral(".jpg"));
}

QString backticked(const QString& path)
{
    return u'`' + path + u'`';
}

PillModel tipModel(PillDock dock)
{
    PillModel model;
    model.phase = PillPhase::notice(L(QStringLiteral("tip.actionLine")));
    model.noticeAction = L(QStringLiteral("tip.gotIt"));
    model.noticeIcon = QStringLiteral("camera.fill");
    model.noticeWrap = true;
    model.dock = dock;
    return model;
}

// Encoded first, then written as a whole: a link at the name is replaced, never written
// through, and a FIFO or device there is refused.
void writeImage(const QImage& image, const QString& path)
{
    // An empty result from the encoder skips the write, so a picture already at that path stays as
    // it was.
    if (const QByteArray png = encodePng(image); !png.isEmpty())
        writeOutputFile(path, png);
}

} // namespace

ActionLineTexts actionLineTexts()
{
    const Sample texts = sample();
    const QString paragraph = QStringLiteral("\n\n");
    ActionLineTexts result;
    // Both earlier literals stop inside an open parenthesis, after a comma and a blank, so the
    // path and the closing parenthesis must follow directly.
    result.earlier = texts.earlierPoint + backticked(shot(1)) + u')' + paragraph + texts.sentence +
                     paragraph + texts.earlierClick + backticked(shot(2)) + u')';
    // The quote mark is added here, ahead of the translated words. act.point takes the element as
    // its argument, whereas act.click is simply followed by texts.clicked, which is why that field
    // brings its own blank.
    result.current =
        QStringLiteral("> ") + L(QStringLiteral("act.point"), {texts.pointed}) +
        SessionWriter::shotLine(QStringLiteral("00:07-00:09"), kApp, std::nullopt, shot(1)) +
        paragraph + texts.sentence + paragraph + QStringLiteral("> ") +
        L(QStringLiteral("act.click")) + texts.clicked +
        SessionWriter::shotLine(QStringLiteral("00:14"), kApp, std::nullopt, shot(2));
    return result;
}

// The tip docked at the bottom, then docked at the right on the side pill's backdrop, 20
// points apart, vertically centred.
QImage renderActionLineTip()
{
    // The side panel sets the height and the bottom one is centred against it. A bottom panel
    // taller than this would get a negative offset and eat into the padding.
    const double height = kSidePanelSize.height();
    const QSizeF size(2 * kPreviewPadding + kBottomPanelSize.width() + kPreviewPadding +
                          kSidePanelSize.width(),
                      2 * kPreviewPadding + height);
    PreviewCanvas canvas(size);
    QPainter& painter = canvas.painter();
    const QRectF bottom(kPreviewPadding, kPreviewPadding + (height - kBottomPanelSize.height()) / 2,
                        kBottomPanelSize.width(), kBottomPanelSize.height());
    paintPill(painter, tipModel(PillDock::bottom), bottom);
    const QRectF side(bottom.right() + kPreviewPadding, kPreviewPadding, kSidePanelSize.width(),
                      kSidePanelSize.height());
    // The backdrop goes down before the pill, which it would otherwise cover.
    painter.fillRect(side, kPreviewBackdrop);
    paintPill(painter, tipModel(PillDock::right), side);
    return canvas.finish();
}

// The two texts in white boxes under their titles, the earlier one first.
QImage renderActionLineComparison(const ActionLineTexts& texts)
{
    const Sample titles = sample();
    const QFont titleFont = ui::systemFont(12, QFont::DemiBold);
    const QFont textFont = ui::systemFont(13, QFont::Normal);
    const double textWidth = kBoxWidth - 2 * kBoxPadding;
    const double titleHeight = QFontMetricsF(titleFont).height();
    // Wraps at the text width with a height limit too large to matter. Both the sum below and the
    // drawing loop use it, so the image height and the boxes agree; its font, width and wrap flag
    // must match those of the drawText call, or text is cut off.
    auto textHeight = [&](const QString& text) {
        return QFontMetricsF(textFont)
            .boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, text)
            .height();
    };
    const std::pair<QString, QString> boxes[] = {{titles.earlierTitle, texts.earlier},
                                                 {titles.currentTitle, texts.current}};
    // One spacing only, for the single gap between two boxes; a third box would need another.
    double height = 2 * kColumnPadding + kBoxSpacing;
    for (const auto& [title, text] : boxes)
        height += titleHeight + kTitleSpacing + textHeight(text) + 2 * kBoxPadding;

    const QSizeF size(2 * kColumnPadding + kBoxWidth, height);
    // The image is sized in pixels and the painter scaled by the same factor, so the drawing below
    // stays in points. A new QImage holds undefined pixels, so the paper fill has to cover all of
    // it before anything else is drawn.
    QImage image((size * kPreviewScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kPreviewScale, kPreviewScale);
    painter.fillRect(QRectF(QPointF(0, 0), size), kPaper);
    double y = kColumnPadding;
    for (const auto& [title, text] : boxes) {
        painter.setFont(titleFont);
        painter.setPen(QColor::fromRgbF(0.4f, 0.4f, 0.4f));
        painter.drawText(QRectF(kColumnPadding, y, kBoxWidth, titleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
        y += titleHeight + kTitleSpacing;
        const double boxHeight = textHeight(text) + 2 * kBoxPadding;
        const QRectF box(kColumnPadding, y, kBoxWidth, boxHeight);
        QPainterPath outline;
        // A one-point pen is centred on its path, so the half-point inset keeps the whole stroke
        // inside the box.
        outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
        painter.fillPath(outline, Qt::white);
        painter.setPen(QPen(QColor::fromRgbF(0.85f, 0.85f, 0.85f), 1));
        painter.drawPath(outline);
        painter.setFont(textFont);
        painter.setPen(QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        painter.drawText(box.adjusted(kBoxPadding, kBoxPadding, -kBoxPadding, -kBoxPadding),
                         Qt::AlignLeft | Qt::TextWordWrap, text);
        y += boxHeight + kBoxSpacing;
    }
    // Ends the painting so that the painter has let go of the image before it is returned.
    painter.end();
    return image;
}

int runActionLinePreview(const QString& folder)
{
    QDir().mkpath(folder);
    const QDir out(folder);
    const QString language = currentUILanguage();
    writeImage(renderActionLineTip(), out.filePath(QStringLiteral("tip-%1.png").arg(language)));
    const ActionLineTexts texts = actionLineTexts();
    writeImage(renderActionLineComparison(texts),
               out.filePath(QStringLiteral("claude-%1.png").arg(language)));
    const QString both = texts.earlier + QStringLiteral("\n\n----\n\n") + texts.current + u'\n';
    writeAtomically(out.filePath(QStringLiteral("claude-%1.txt").arg(language)), both.toUtf8());
    printLine(QStringLiteral("ok"));
    return 0;
}

} // namespace quillon::pill
