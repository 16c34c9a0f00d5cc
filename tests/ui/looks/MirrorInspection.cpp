#include "tests/ui/looks/MirrorInspection.h"

#include <QElapsedTimer>
#include <QTest>

#include <QWidget>

#include <array>
#include <cmath>
#include <map>

namespace quillon::test {

namespace {

// Qt mirrors a layout to the pixel; a centred box may round the other way.
constexpr int kWidgetTolerance = 1;
// A line's runs are measured in fractions, and a run's box holds its trailing space, which a
// right-to-left line puts at its other end.
constexpr double kTextTolerance = 6;
constexpr double kMarkTolerance = 2;
constexpr double kMostOfAMark = 0.6;

bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// The same size and height, and the mirror image's left edge.
bool mirrors(const QRectF& original, const QRectF& mirrored, double width, double tolerance)
{
    return near(mirrored.left(), width - original.right(), tolerance) &&
           near(mirrored.width(), original.width(), tolerance) &&
           near(mirrored.top(), original.top(), tolerance) &&
           near(mirrored.height(), original.height(), tolerance);
}

// A line of text starts at the mirror image of its start, or is centred on the mirror image of
// its middle, on the same height: its trailing edge is ragged, and a right-to-left line puts
// neutral characters (a full stop, a space) where its direction takes them.
bool mirrorsLine(const QRectF& original, const QRectF& mirrored, double width)
{
    const bool starts = near(mirrored.right(), width - original.left(), kTextTolerance);
    const bool centred = near(mirrored.center().x(), width - original.center().x(), kTextTolerance);
    return (starts || centred) && near(mirrored.top(), original.top(), kTextTolerance) &&
           near(mirrored.height(), original.height(), kTextTolerance);
}

// The symbols whose strokes are their own in either direction: only their place mirrors.
const char* const kSymbolTypes[] = {"IconView", "IconButton", "GlyphButton", "SideIcon",
                                    "KeyboardGlyph", "AppIcon"};

bool isSymbol(const QString& type)
{
    for (const char* symbol : kSymbolTypes)
        if (type.endsWith(QStringLiteral("::") + QString::fromLatin1(symbol)))
            return true;
    return false;
}

// A mark lies where its mirror image would, or covers most of it: the strokes of a symbol drawn
// in the mirrored place keep their own shape.
bool mirrorsMark(const QRectF& original, const QRectF& mirrored, double width)
{
    if (mirrors(original, mirrored, width, kMarkTolerance))
        return true;
    const QRectF image(width - original.right(), original.top(), original.width(),
                       original.height());
    const double shared =
        std::min(image.right(), mirrored.right()) - std::max(image.left(), mirrored.left());
    return near(mirrored.top(), original.top(), kMarkTolerance) &&
           shared >= kMostOfAMark * std::min(image.width(), mirrored.width());
}

QString place(const QRectF& rect)
{
    return QStringLiteral("x %1 to %2").arg(qRound(rect.left())).arg(qRound(rect.right()));
}

QString mirrorOf(const QRectF& rect, double width)
{
    return place(QRectF(width - rect.right(), rect.top(), rect.width(), rect.height()));
}

std::vector<const QWidget*> shownWidgets(const QWidget& window)
{
    std::vector<const QWidget*> shown;
    for (const QWidget* widget : window.findChildren<QWidget*>())
        if (widget->isVisibleTo(&window) && !widget->size().isEmpty())
            shown.push_back(widget);
    return shown;
}

QRect inWindow(const QWidget& window, const QWidget& widget)
{
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

// The innermost shown widget whose area holds the point.
QString widgetAt(const std::vector<const QWidget*>& widgets, const QWidget& window, QPointF point)
{
    QString found = typeName(window);
    qint64 smallest = qint64(window.width()) * window.height() + 1;
    for (const QWidget* widget : widgets) {
        const QRect area = inWindow(window, *widget);
        const qint64 size = qint64(area.width()) * area.height();
        if (area.contains(point.toPoint()) && size < smallest) {
            smallest = size;
            found = typeName(*widget);
        }
    }
    return found;
}

bool ofQt(const QString& type)
{
    return type.startsWith(u'Q');
}

// The first finding of each kind of widget, and how many more there are.
class FindingsByWidget
{
public:
    void add(const QString& widget, Finding finding)
    {
        auto [it, added] = m_counts.try_emplace(widget, 0);
        if (added) {
            m_indices[widget] = m_findings.size();
            m_findings.push_back(std::move(finding));
        }
        ++it->second;
    }
    void appendTo(std::vector<Finding>& findings)
    {
        for (auto& [widget, index] : m_indices) {
            Finding& finding = m_findings[index];
            if (const int more = m_counts[widget] - 1; more > 0)
                finding.what += QStringLiteral(" (and %1 more in it)").arg(more);
        }
        for (Finding& finding : m_findings)
            findings.push_back(std::move(finding));
    }

private:
    std::map<QString, int> m_counts;
    std::map<QString, std::size_t> m_indices;
    std::vector<Finding> m_findings;
};

bool insideAny(const QRectF& rect, const std::vector<QRect>& areas)
{
    for (const QRect& area : areas)
        if (QRectF(area).adjusted(-1, -1, 1, 1).contains(rect))
            return true;
    return false;
}

} // namespace

void settleShownWidgets(const QWidget& window)
{
    // What is shown and where, as a signature to compare from one look to the next.
    const auto signature = [&window] {
        std::vector<std::pair<QString, QRect>> seen;
        for (const QWidget* widget : shownWidgets(window))
            seen.emplace_back(typeName(*widget), inWindow(window, *widget));
        return seen;
    };
    constexpr int kStillLooks = 3;
    constexpr int kLookIntervalMs = 20;
    constexpr qint64 kSettleLimitMs = 3000;
    QElapsedTimer waited;
    waited.start();
    auto last = signature();
    for (int still = 0; still < kStillLooks && waited.elapsed() < kSettleLimitMs;) {
        QTest::qWait(kLookIntervalMs);
        auto now = signature();
        still = now == last ? still + 1 : 0;
        last = std::move(now);
    }
}

WindowGeometry geometryOf(const QWidget& window, const LookRender& render)
{
    WindowGeometry geometry;
    geometry.width = window.width();
    const std::vector<const QWidget*> widgets = shownWidgets(window);
    for (const QWidget* widget : widgets) {
        const QWidget* parent = widget->parentWidget();
        geometry.widgets.push_back({.type = typeName(*widget),
                                    .parentType = parent ? typeName(*parent) : QString(),
                                    .inParent = widget->geometry(),
                                    .parentWidth = parent ? parent->width() : window.width(),
                                    .inWindow = inWindow(window, *widget)});
    }
    // The runs of one line share its baseline and its clip, whatever their order.
    std::map<std::array<int, 5>, std::size_t> lineAt;
    for (const PaintedText& run : render.texts) {
        if (run.isBlank() || (run.rect & run.clip).isEmpty())
            continue;
        const QRect clip = run.clip.toAlignedRect();
        const std::array<int, 5> key{qRound(run.baseline), clip.x(), clip.y(), clip.width(),
                                     clip.height()};
        const auto [found, added] = lineAt.try_emplace(key, geometry.lines.size());
        if (added) {
            geometry.lines.push_back({run.text, QString(), run.rect});
            continue;
        }
        PaintedLine& line = geometry.lines[found->second];
        line.rect |= run.rect;
        line.text += run.text;
    }
    for (PaintedLine& line : geometry.lines)
        line.widget = widgetAt(widgets, window, line.rect.center());
    for (const PaintedMark& mark : render.marks)
        geometry.marks.push_back({widgetAt(widgets, window, mark.rect.center()), mark.rect});
    return geometry;
}

std::vector<Finding> mirrorFindings(const WindowGeometry& original, const WindowGeometry& mirrored)
{
    std::vector<Finding> findings;
    // Widgets out of place, whose insides are judged within them rather than again.
    std::vector<QRect> misplaced;
    const bool sameWidgets =
        original.widgets.size() == mirrored.widgets.size() &&
        std::equal(original.widgets.begin(), original.widgets.end(), mirrored.widgets.begin(),
                   [](const WidgetPlace& a, const WidgetPlace& b) { return a.type == b.type; });
    if (!sameWidgets) {
        // Which kinds of widget one form shows more of than the other.
        std::map<QString, int> count;
        for (const WidgetPlace& place : original.widgets)
            ++count[place.type + QStringLiteral(" in ") + place.parentType];
        for (const WidgetPlace& place : mirrored.widgets)
            --count[place.type + QStringLiteral(" in ") + place.parentType];
        QStringList differing;
        for (const auto& [kind, more] : count)
            if (more != 0)
                differing.append(QStringLiteral("%1 %2").arg(more > 0 ? "-" : "+").arg(kind));
        findings.push_back({QStringLiteral("the mirrored window holds other widgets (%1, not %2: %3)")
                                .arg(mirrored.widgets.size())
                                .arg(original.widgets.size())
                                .arg(differing.join(QStringLiteral(", "))),
                            QRect(0, 0, mirrored.width, 1)});
        return findings;
    }
    for (std::size_t i = 0; i < original.widgets.size(); ++i) {
        const WidgetPlace& left = original.widgets[i];
        const WidgetPlace& right = mirrored.widgets[i];
        if (mirrors(left.inParent, right.inParent, left.parentWidth, kWidgetTolerance))
            continue;
        findings.push_back(
            {QStringLiteral("%1 is not mirrored: at %2 in its %3, its mirror image at %4")
                 .arg(right.type, place(right.inParent), right.parentType,
                      mirrorOf(left.inParent, left.parentWidth)),
             right.inWindow});
        misplaced.push_back(right.inWindow);
    }
    const double width = original.width;
    if (original.lines.size() != mirrored.lines.size()) {
        findings.push_back({QStringLiteral("the mirrored window shows %1 lines of text, not %2")
                                .arg(mirrored.lines.size())
                                .arg(original.lines.size()),
                            QRect(0, 0, mirrored.width, 1)});
    } else {
        FindingsByWidget lines;
        for (std::size_t i = 0; i < original.lines.size(); ++i) {
            const PaintedLine& left = original.lines[i];
            const PaintedLine& right = mirrored.lines[i];
            if (mirrorsLine(left.rect, right.rect, width) || insideAny(right.rect, misplaced))
                continue;
            lines.add(
                left.widget,
                {QStringLiteral("\"%1\" of %2 is not mirrored: at %3, its mirror image at %4")
                     .arg(left.text, left.widget, place(right.rect), mirrorOf(left.rect, width)),
                 right.rect.toAlignedRect()});
        }
        lines.appendTo(findings);
    }
    if (original.marks.size() != mirrored.marks.size()) {
        findings.push_back({QStringLiteral("the mirrored window paints %1 marks, not %2")
                                .arg(mirrored.marks.size())
                                .arg(original.marks.size()),
                            QRect(0, 0, mirrored.width, 1)});
        return findings;
    }
    FindingsByWidget marks;
    for (std::size_t i = 0; i < original.marks.size(); ++i) {
        const PaintedPlace& left = original.marks[i];
        const PaintedPlace& right = mirrored.marks[i];
        if (ofQt(left.widget) || isSymbol(left.widget) ||
            mirrorsMark(left.rect, right.rect, width) || insideAny(right.rect, misplaced))
            continue;
        marks.add(left.widget,
                  {QStringLiteral("a mark of %1 is not mirrored: at %2, its mirror image at %3")
                       .arg(left.widget, place(right.rect), mirrorOf(left.rect, width)),
                   right.rect.toAlignedRect()});
    }
    marks.appendTo(findings);
    return findings;
}

} // namespace quillon::test
