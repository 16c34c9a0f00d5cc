#pragma once
// The pieces of the insights page: the range switch, the empty states, the total tiles and the
// cards (speed, calendar, pointing, clean-up and applications), each built from one statistics
// value.

#include "core/Spring.h"
#include "history/InsightStats.h"
#include "ui/looks/Palette.h"

#include <QAbstractButton>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace quillon::ui {

class PaletteText;

// The two segments "week" and "all"; a segment is selected when the stored text is exactly its
// raw value, so a stranger text selects neither.
class RangePicker : public QWidget
{
public:
    static constexpr int kSegmentHeight = 24;
    static constexpr int kSegmentPadding = 12;
    static constexpr int kPadding = 3;
    static constexpr int kSpacing = 2;
    static constexpr double kTitleSize = 12.5;
    static constexpr double kFillOpacity = 0.8;

    // The pill slides on a spring of response 0.28 s and damping fraction 0.85.
    static constexpr Spring kSlide{0.28, 0.85};

    RangePicker(const QString& storedRaw, std::function<void(const QString& raw)> choose,
                QWidget* parent = nullptr);
    // The raw value of the selected segment; none when neither is.
    std::optional<QString> selected() const { return m_selected; }
    QAbstractButton* segment(history::InsightRange range) const;
    // The selection pill slides over from the segment of the range chosen before.
    void slideFrom(const QString& previousRaw);
    // Where the selection pill is drawn now; none when neither segment is selected.
    std::optional<QRectF> pill() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* segmentOf(const QString& raw) const;

    std::optional<QString> m_selected;
    QAbstractButton* m_week;
    QAbstractButton* m_all;
    QAbstractButton* m_slidFrom = nullptr; // the segment the pill left
    QVariantAnimation* m_slide;            // the seconds since the pill left it
};

// The product mark, a message and, when given, one button.
class InsightsEmpty : public QWidget
{
public:
    InsightsEmpty(const QString& text, const std::optional<QString>& button,
                  std::function<void()> action, QWidget* parent = nullptr);
    QAbstractButton* button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_button = nullptr;
};

// A total: the big value over its label.
class InsightTile : public QWidget
{
public:
    InsightTile(const QString& value, const QString& label, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A mark's colour, looked up when it paints from the widget's own palette: a palette colour at
// an opacity, the brand colour, or nothing.
class Tint
{
public:
    static Tint clear() { return Tint(std::nullopt, 0); }
    static Tint of(const DynamicColor& colour, double opacity = 1) { return Tint(colour, opacity); }
    static Tint brand() { return Tint(std::nullopt, 1); }
    QColor in(const QWidget& widget) const;

private:
    Tint(std::optional<DynamicColor> colour, double opacity)
        : m_colour(colour)
        , m_opacity(opacity)
    {
    }
    // None with a full opacity is the brand colour; none with none is clear.
    std::optional<DynamicColor> m_colour;
    double m_opacity;
};

// A capsule track with a bar from its leading edge; the bar's length comes from the track's width.
class BarTrack : public QWidget
{
public:
    using Length = std::function<double(double trackWidth)>;
    BarTrack(double height, Tint track, Tint bar, Length length, QWidget* parent = nullptr);
    double barLength() const { return m_length(width()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tint m_track;
    Tint m_bar;
    Length m_length;
};

class SpeedCard : public QWidget
{
public:
    explicit SpeedCard(const history::InsightStats& stats, QWidget* parent = nullptr);
};

class CalendarCard : public QWidget
{
public:
    static constexpr double kCell = 13;
    static constexpr double kGap = 3;
    explicit CalendarCard(const history::InsightStats& stats, QWidget* parent = nullptr);
};

class PointCard : public QWidget
{
public:
    explicit PointCard(const history::InsightStats& stats, QWidget* parent = nullptr);
};

class CleanupCard : public QWidget
{
public:
    explicit CleanupCard(const history::InsightStats& stats, QWidget* parent = nullptr);
};

// The pasted share and the applications that received the most dictations.
class AppsCard : public QWidget
{
public:
    static constexpr int kShownApps = 6;
    static constexpr double kLeastAppBar = 5;
    static constexpr double kLeastShareBar = 6;
    static constexpr double kShareGap = 3;
    explicit AppsCard(const history::InsightStats& stats, QWidget* parent = nullptr);
    // The pasted part of the share bar in a bar of `width`.
    static double pastedWidth(double share, double width);
};

} // namespace quillon::ui
