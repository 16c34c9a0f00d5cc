#include "tests/ui/looks/LookInspection.h"

#include "tests/ui/looks/PixelMeasures.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quillon::test {

namespace {

// Long enough for the first fades and the posted rebuilds of a page to finish.
constexpr int kSettleRounds = 20;
// Text from 18 points (24 pixels), or 14 points bold, is large.
constexpr double kLargeTextPixels = 24;
constexpr double kLargeBoldTextPixels = 18.66;
// Anti-aliasing may reach a pixel past a box; more than that is a cut.
constexpr double kCutTolerance = 1.5;
// A text's contrast is measured where at least this share of its height is in view.
constexpr double kLeastMeasuredShare = 0.5;
// The band around a chart mark that tells its surroundings.
constexpr int kSurroundingBand = 3;
const QChar kEllipsis(0x2026);

// The chart marks, each drawing one kind of data in one colour on its card, and the switches,
// whose track shows their state.
const char* const kGraphicTypes[] = {"BarTrack", "ShareBar", "InkToggle"};

bool isGraphic(const QWidget& widget)
{
    const QString name = typeName(widget);
    for (const char* type : kGraphicTypes)
        if (name.endsWith(QStringLiteral("::") + QString::fromLatin1(type)))
            return true;
    return false;
}

QRect inWindow(const QWidget& window, const QWidget& widget)
{
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

// The part of the widget that what holds it lets show, a scroll area's viewport above all.
QRect shownPart(const QWidget& window, const QWidget& widget)
{
    const QRect unobscured = widget.visibleRegion().boundingRect();
    return QRect(widget.mapTo(&window, unobscured.topLeft()), unobscured.size());
}

bool shownInWindow(const QWidget& window, const QWidget& widget)
{
    return widget.isVisibleTo(&window) && !widget.size().isEmpty();
}

// The horizontal edges where a scroll area's viewport ends what is shown: a text cut there is
// scrolled, not clipped.
std::vector<QRect> viewports(const QWidget& window)
{
    std::vector<QRect> shown;
    for (const QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>())
        if (shownInWindow(window, *area))
            shown.push_back(inWindow(window, *area->viewport()));
    return shown;
}

// The part of a text the window shows: a scroll area's viewport hides what is scrolled past it.
QRectF visiblePart(const QRectF& shown, const std::vector<QRect>& viewports)
{
    QRectF visible = shown;
    for (const QRect& viewport : viewports)
        if (visible.intersects(viewport) && !QRectF(viewport).contains(visible))
            visible &= QRectF(viewport);
    return visible;
}

std::vector<int> scrollEdges(const QWidget& window)
{
    std::vector<int> edges{0, window.height()};
    for (const QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>()) {
        if (!shownInWindow(window, *area))
            continue;
        const QRect shown = inWindow(window, *area->viewport());
        edges.push_back(shown.top());
        edges.push_back(shown.bottom() + 1);
    }
    return edges;
}

bool nearAny(double edge, const std::vector<int>& edges)
{
    for (const int known : edges)
        if (std::abs(edge - known) <= kCutTolerance)
            return true;
    return false;
}

bool isLarge(const PaintedText& text)
{
    return text.pixelSize >= kLargeTextPixels ||
           (text.bold && text.pixelSize >= kLargeBoldTextPixels);
}

bool shortened(const QString& shown, const std::set<QString>& tableTexts)
{
    const QString trimmed = shown.trimmed();
    if (!trimmed.endsWith(kEllipsis) || tableTexts.count(trimmed))
        return false;
    const QString kept = trimmed.chopped(1).trimmed();
    if (kept.isEmpty())
        return true;
    for (const QString& text : tableTexts)
        if (text.startsWith(kept))
            return true;
    return false;
}

// Whether the run goes on where the one before it ends, on its line: a text in letters one font
// has and signs it lacks (Thai and an ellipsis) is painted as one run for each font.
bool continues(const PaintedText& before, const PaintedText& run)
{
    return before.clip == run.clip && std::abs(before.baseline - run.baseline) <= kCutTolerance &&
           std::abs(before.rect.right() - run.rect.left()) <= kCutTolerance;
}

bool continuedAfter(const std::vector<PaintedText>& texts, std::size_t index)
{
    return index + 1 < texts.size() && continues(texts[index], texts[index + 1]);
}

// The run's text with the runs before it that it continues, as its label shows it.
QString withRunsBefore(const std::vector<PaintedText>& texts, std::size_t index)
{
    QString whole = texts[index].text;
    for (std::size_t i = index; i > 0 && continues(texts[i - 1], texts[i]); --i)
        whole.prepend(texts[i - 1].text);
    return whole;
}

QString quoted(const PaintedText& text)
{
    return QStringLiteral("\"%1\"").arg(text.text);
}

const QWidget* widgetAt(const QWidget& window, const QRectF& rect)
{
    const QWidget* found = window.childAt(rect.center().toPoint());
    return found ? found : &window;
}

// The text's colour over the background, as its fully covered pixels show it.
QRgb painted(const PaintedText& text, QRgb background)
{
    const double cover = text.colour.alphaF() * text.opacity;
    auto mix = [cover](int ink, int behind) { return qRound(ink * cover + behind * (1 - cover)); };
    return qRgb(mix(text.colour.red(), qRed(background)),
                mix(text.colour.green(), qGreen(background)),
                mix(text.colour.blue(), qBlue(background)));
}

// The background is what the pixels show; the ink the stronger of the pixels' and the text's own
// colour over it, since the thin strokes of small or fine-lined scripts never cover a whole
// pixel. A text in the wrong colour still shows it; one covered by another widget does not.
InkOnBackground textInk(const QImage& image, const QRect& rect, const PaintedText& text)
{
    InkOnBackground ink = inkOnBackground(image, rect);
    const QRgb own = painted(text, ink.background);
    if (const double ratio = contrast(own, ink.background);
        ratio > ink.contrast && ink.contrast > 1) {
        ink.ink = own;
        ink.contrast = ratio;
    }
    return ink;
}

} // namespace

QString typeName(const QWidget& widget)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(widget).name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 ? demangled.get() : typeid(widget).name());
}

LookRender renderLook(QWidget& window)
{
    for (int round = 0; round < kSettleRounds; ++round)
        QApplication::processEvents();
    LookRender render;
    render.image = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
    render.image.fill(Qt::transparent);
    window.render(&render.image);
    PaintRecorder recorder(window.size());
    window.render(&recorder);
    render.texts = recorder.texts();
    render.marks = recorder.marks();
    return render;
}

std::vector<Finding> textFindings(const QWidget& window, const LookRender& render,
                                  const std::set<QString>& tableTexts)
{
    std::vector<Finding> findings;
    const std::vector<int> edges = scrollEdges(window);
    const std::vector<QRect> scrolled = viewports(window);
    for (std::size_t index = 0; index < render.texts.size(); ++index) {
        const PaintedText& text = render.texts[index];
        const QRectF shown = text.rect & text.clip;
        if (text.isBlank() || shown.isEmpty())
            continue;
        const QRect where = text.rect.toAlignedRect();
        if (text.rect.left() < text.clip.left() - kCutTolerance ||
            text.rect.right() > text.clip.right() + kCutTolerance)
            findings.push_back(
                {QStringLiteral("%1 runs past its box across").arg(quoted(text)), where});
        const bool cutAbove =
            text.rect.top() < text.clip.top() - kCutTolerance && !nearAny(text.clip.top(), edges);
        const bool cutBelow = text.rect.bottom() > text.clip.bottom() + kCutTolerance &&
                              !nearAny(text.clip.bottom(), edges);
        if (cutAbove || cutBelow)
            findings.push_back(
                {QStringLiteral("%1 is cut %2")
                     .arg(quoted(text),
                          QString::fromLatin1(cutAbove ? "at its top" : "at its bottom")),
                 where});
        // A text is shortened at its end: its last run tells.
        if (!continuedAfter(render.texts, index) &&
            shortened(withRunsBefore(render.texts, index), tableTexts))
            findings.push_back({QStringLiteral("%1 is shortened").arg(quoted(text)), where});
        if (!widgetAt(window, shown)->isEnabled())
            continue;
        // A text scrolled mostly out of view has too few pixels shown to measure.
        const QRectF visible = visiblePart(shown, scrolled);
        if (visible.height() < text.rect.height() * kLeastMeasuredShare)
            continue;
        const InkOnBackground ink = textInk(render.image, visible.toAlignedRect(), text);
        const double needed = isLarge(text) ? kLargeTextContrast : kBodyTextContrast;
        if (ink.contrast < needed)
            findings.push_back({QStringLiteral("%1 has contrast %2:1 (ink #%3 on #%4), needs %5:1")
                                    .arg(quoted(text))
                                    .arg(ink.contrast, 0, 'f', 2)
                                    .arg(ink.ink & 0xffffff, 6, 16, QChar(u'0'))
                                    .arg(ink.background & 0xffffff, 6, 16, QChar(u'0'))
                                    .arg(needed),
                                where});
    }
    return findings;
}

std::vector<Finding> graphicFindings(const QWidget& window, const QImage& image)
{
    std::vector<Finding> findings;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // A control that cannot be used is exempt, as its text is.
        if (!shownInWindow(window, *widget) || !isGraphic(*widget) || !widget->isEnabled())
            continue;
        const QRect where = shownPart(window, *widget) & image.rect();
        if (where.isEmpty())
            continue;
        const InkOnBackground ink =
            inkAgainst(image, where, surrounding(image, where, kSurroundingBand));
        if (ink.contrast < kGraphicContrast)
            findings.push_back({QStringLiteral("%1 \"%2\" has contrast %3:1 (#%4 on #%5)")
                                    .arg(typeName(*widget), widget->objectName())
                                    .arg(ink.contrast, 0, 'f', 2)
                                    .arg(ink.ink & 0xffffff, 6, 16, QChar(u'0'))
                                    .arg(ink.background & 0xffffff, 6, 16, QChar(u'0')),
                                where});
    }
    return findings;
}

namespace {

QString keepImages(const QString& caseName, const LookRender& render,
                   const std::vector<Finding>& findings)
{
    const QString folder =
        QDir::current().absoluteFilePath(QStringLiteral("looks-failures/") + caseName);
    QDir().mkpath(folder);
    render.image.save(folder + QStringLiteral("/shown.png"));
    QImage marked = render.image;
    QPainter painter(&marked);
    painter.setPen(QPen(QColor(255, 0, 255), 1));
    for (const Finding& finding : findings)
        painter.drawRect(finding.where.adjusted(-1, -1, 0, 0));
    painter.end();
    marked.save(folder + QStringLiteral("/marked.png"));
    return folder;
}

} // namespace

void paintAsCard(QWidget& window, ui::Appearance appearance)
{
    window.setAutoFillBackground(true);
    ui::applyAppearance(window, appearance);
    QPalette card = window.palette();
    card.setColor(QPalette::Window, ui::palette::kCard.resolve(appearance));
    window.setPalette(card);
}

void failWithFindings(const QString& caseName, const LookRender& render,
                      const std::vector<Finding>& findings)
{
    const QString kept = keepImages(caseName, render, findings);
    for (const Finding& finding : findings)
        ADD_FAILURE() << finding.what.toStdString() << " at (" << finding.where.x() << ", "
                      << finding.where.y() << ") " << finding.where.width() << " x "
                      << finding.where.height();
    ADD_FAILURE() << "images kept in " << kept.toStdString();
}

} // namespace quillon::test
