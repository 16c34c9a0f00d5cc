#pragma once
// The cards of the home page around the history: the greeting and its title naming the talk key,
// the health card with its fixes, the statistics with the week's chart, and the start checklist. Each is built from the state of the moment; the page
// builds them again when the history or a watched setting changes.

#include "history/UsageEntry.h"
#include "history/UsageTotals.h"
#include "input/HealthMonitor.h"
#include "ui/looks/Reveal.h"
#include "ui/main/HealthIssues.h"
#include "ui/main/HomeRules.h"

#include <QAbstractButton>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

namespace quillon::ui {

class GreetingTitle;
class PaletteText;

// The dot and the greeting of the hour, then the title with the key.
class Greeting : public QWidget
{
public:
    explicit Greeting(QWidget* parent = nullptr);
    // The title's text as read aloud.
    QString title() const { return m_title; }
    GreetingTitle* titleView() const { return m_titleView; }

private:
    QString m_title;
    GreetingTitle* m_titleView = nullptr;
};

// One row per missing permission or collision; nothing when all is well.
class MoreLink;

class HealthCard : public QWidget
{
public:
    HealthCard(const input::HealthReport& report, const HealthFixes& fixes,
               std::function<void()> openShortcuts, QWidget* parent = nullptr);
    bool empty() const { return m_empty; }
    // The row of the shortcuts that collide, none while there is none or it was dismissed.
    QWidget* conflictRow() const { return m_conflictRow; }

private:
    bool m_empty = true;
    QWidget* m_conflictRow = nullptr;
};

// The dark card that introduces pointing while talking; closed for good by its close button
// ("home.pointHeroClosed"), it fades out with its room, and the home page leaves it out after.
class PointHero : public QWidget
{
public:
    static inline const QString kClosedKey = QStringLiteral("home.pointHeroClosed");
    static constexpr int kMinimumHeight = 196;
    static constexpr double kRadius = 18;
    static constexpr int kBottomSpacing = 32;
    static constexpr std::chrono::milliseconds kFade{180};

    // At most this many lines of the tip show; a longer one ends its last line with an ellipsis.
    static constexpr int kTipLines = 2;

    static bool closed();
    // `tryIt` is the button's action: the home page opens the pointer settings. `entry`: how the
    // card takes its place.
    explicit PointHero(std::function<void()> tryIt, Reveal::Entry entry = Reveal::Entry::atOnce,
                       QWidget* parent = nullptr);
    QAbstractButton* tryButton() const { return m_try; }
    QAbstractButton* closeButton() const { return m_close; }
    // The tip follows the title's rule: the talk key when the title names it, else the toggle.
    QString tip() const;
    // Reads the tip's rule again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF cardRect() const;

    QAbstractButton* m_try;
    QAbstractButton* m_close;
    PaletteText* m_tip;
};

// Words, minutes saved and the streak, the week's bars and the way to the insights.
class StatsCard : public QWidget
{
public:
    static constexpr double kBarMaximum = 56;
    static constexpr double kBarMinimum = 3;

    static constexpr int kMoreBandHeight = 44;

    StatsCard(const history::UsageTotals& totals, std::int64_t streak,
              std::function<void()> openInsights, QWidget* parent = nullptr);
    MoreLink* moreLink() const { return m_more; }
    // Each day's bar height: the busiest fills the chart, a day without words keeps a stub.
    static std::vector<double> barHeights(const std::vector<history::DayWords>& days);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MoreLink* m_more = nullptr;
};

// The first steps, with their progress; gone once all are done or the card is closed. Closed,
// or with its last step done while the page showed it, it fades out and gives its room up, the
// room below it (`below`) included.
class StartList : public QWidget
{
public:
    static inline const QString kClosedKey = QStringLiteral("home.startClosed");
    static constexpr std::chrono::milliseconds kFade{180};
    // Whether the page showed the card just before this one.
    enum class Before { absent, shown };

    StartList(std::vector<StartStep> steps, int below, Before before, QWidget* parent = nullptr);
    // Shows nothing: closed, or every step done before the page showed it.
    bool empty() const { return m_empty; }
    // Shown only to go: its last step is done.
    bool leaving() const { return m_leaving; }
    // The room under the card, the card's own.
    int below() const { return m_below; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_empty = false;
    bool m_leaving = false;
    int m_below = 0;
    double m_progress = 0;
    QWidget* m_bar = nullptr;
};

} // namespace quillon::ui
