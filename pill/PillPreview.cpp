/*
 * Paints sample pills and a text card into one image and saves it as a PNG. renderPillPreview
 * lists the samples, sampleModel turns one into a full PillModel, and paintPill draws it in a
 * frame of its panel's size. The canvas is sized from the lists and the measured card before
 * painting starts, so cardHeight and paintCard must agree on font and insets. runPillPreview adds
 * the saving and the printed line.
 */
#include "pill/PillPreview.h"

#include "pill/PillDocking.h"
#include "pill/PillView.h"
#include "services/L.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace quillon::pill {

namespace {

constexpr double kPadding = 20;
constexpr double kSpacing = 24;
constexpr double kCardWidth = 360;
constexpr double kCardBodyLimit = 460;
// The card's top inset of 16 and bottom inset of 40, as paintCard applies them; change them
// together.
constexpr double kCardChrome = 56;
// Reads as 1:13 in the "m:ss" form of the recording time.
constexpr int kPreviewElapsed = 73;
const QString kSampleTerm = QStringLiteral("GLM");
const QString kNoSession = QStringLiteral("（没有指定会话目录）");

// Filled by position in the lists below, so the order of the fields matters; those left out keep
// their defaults.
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
    model.hint = L(QStringLiteral("pill.hint.fn"), {QStringLiteral("fn")});
    model.elapsed = kPreviewElapsed;
    // Gives uneven bars between 0.25 and 0.85 that are the same on every run: bar 0 gets 0.25, bar
    // 1 about 0.72.
    for (int j = 0; j < kLevelCount; ++j)
        model.levels[size_t(j)] = 0.25 + 0.6 * std::abs(std::sin(0.9 * j));
    model.noticeAction = sample.action.isEmpty() ? L(QStringLiteral("learn.undo")) : sample.action;
    model.noticeProminent = sample.prominent;
    model.hovering = sample.hovering;
    model.phase = sample.phase;
    model.dock = dock;
    // The button text was set above whatever the phase; other phases must not carry one.
    if (sample.phase.kind != PillPhase::Kind::notice)
        model.noticeAction.clear();
    return model;
}

// A session folder whose "session.md" can't be opened gives the same text as no folder at all.
QString cardText(const std::optional<QString>& sessionFolder)
{
    if (sessionFolder) {
        QFile file(QDir(*sessionFolder).filePath(QStringLiteral("session.md")));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    return kNoSession;
}

double cardHeight(const QString& text)
{
    QFont font;
    font.setPixelSize(13);
    // Wraps at 328, the card's width less 16 on either side, with a height so large that it sets
    // no limit. The font must match paintCard's, or the lines would break elsewhere than measured.
    const QRectF bounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, kCardWidth - 32, 1e6),
                                                           Qt::TextWordWrap, text);
    // A long text stops counting at 460, which makes the card 516 high at most; paintCard's
    // drawText clips what lies beyond.
    return std::min(bounds.height(), kCardBodyLimit) + kCardChrome;
}

void paintCard(QPainter& painter, const QRectF& frame, const QString& text)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(28, 28, 30));
    painter.drawRoundedRect(frame, 14, 14);
    QFont font;
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(frame.adjusted(16, 16, -16, -40), Qt::TextWordWrap, text);
}

} // namespace

QImage renderPillPreview(const std::optional<QString>& sessionFolder)
{
    const QString term = kSampleTerm;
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
    const std::vector<Sample> side{
        {PillPhase::idle()},
        {PillPhase::idle(), true},
        {PillPhase::recording(), true},
        {PillPhase::processing(L(QStringLiteral("progress.polish")))},
        {PillPhase::notice(L(QStringLiteral("learn.added"), {term})), false,
         L(QStringLiteral("learn.undo"))},
    };
    const QString text = cardText(sessionFolder);
    // One panel per sample, stacked: ten samples make the column ten panels high, so a new entry
    // in the list enlarges the image by itself.
    const QSizeF column(kBottomPanelSize.width(), kBottomPanelSize.height() * bottom.size());
    const QSizeF card(kCardWidth, cardHeight(text));
    const QSizeF row(kSidePanelSize.width() * side.size(), kSidePanelSize.height());
    const double contentHeight = std::max({column.height(), card.height(), row.height()});
    const QSizeF size(2 * kPadding + column.width() + kSpacing + card.width() + kSpacing +
                          row.width(),
                      2 * kPadding + contentHeight);

    // The image is measured in pixels, the layout in units half as fine: the painter's scale below
    // lets all the following code keep to layout units, and the card's 360 become 720 pixels.
    QImage image((size * kPreviewScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.scale(kPreviewScale, kPreviewScale);
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor::fromRgbF(0.93f, 0.93f, 0.93f));
    background.setColorAt(1, QColor::fromRgbF(0.78f, 0.78f, 0.78f));
    // Covers the canvas first, as the pixels of a new QImage start out uninitialised.
    painter.fillRect(QRectF(QPointF(0, 0), size), background);

    // A row aligned at its bottom: the column of bottom pills, the card, the side pills.
    const double baseline = kPadding + contentHeight;
    double x = kPadding;
    for (size_t i = 0; i < bottom.size(); ++i) {
        // Counts down from the column's top, so the first sample stands highest and the last one
        // ends on the baseline.
        const QRectF frame(x, baseline - column.height() + i * kBottomPanelSize.height(),
                           kBottomPanelSize.width(), kBottomPanelSize.height());
        paintPill(painter, sampleModel(bottom[i], PillDock::bottom), frame);
    }
    x += column.width() + kSpacing;
    paintCard(painter, QRectF(x, baseline - card.height(), card.width(), card.height()), text);
    x += card.width() + kSpacing;
    // A faint dark ground that sets the side panels off from the gradient; it has to come before
    // the pills.
    painter.fillRect(QRectF(x, baseline - row.height(), row.width(), row.height()),
                     QColor::fromRgbF(0, 0, 0, 0.05f));
    for (size_t i = 0; i < side.size(); ++i) {
        const QRectF frame(x + i * kSidePanelSize.width(), baseline - row.height(),
                           kSidePanelSize.width(), kSidePanelSize.height());
        paintPill(painter, sampleModel(side[i], PillDock::right), frame);
    }
    // Ends the painting before the image is returned, so that no active painter still holds it.
    painter.end();
    return image;
}

int runPillPreview(const QString& outputPath, const std::optional<QString>& sessionFolder)
{
    const QImage image = renderPillPreview(sessionFolder);
    if (image.isNull())
        return 0;
    image.save(outputPath, "PNG");
    // Pixel sizes, thus twice the layout's.
    std::printf("ok %d %d\n", image.width(), image.height());
    return 0;
}

} // namespace quillon::pill
