#pragma once
// The home page: the greeting, the welcome banner, the health card, then the history column with
// the checklist and the statistics beside it (wide) or above it (narrow). It rebuilds when the
// history or a watched setting changes, draws its health card anew with each health report,
// reloads the history each time it comes on screen, and opens a recording's detail from its row.

#include "history/HistoryItem.h"
#include "input/HealthMonitor.h"
#include "ui/main/MainPage.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace quillon::ui {

class HealthCard;
class HistoryColumn;
class HomeWelcome;
class PointHero;
class StartList;
struct StartStep;

class HomePage : public QWidget
{
public:
    static constexpr int kWideFrom = 941;
    static constexpr int kSideWidth = 272;
    static constexpr int kMaxWidth = 1100;

    explicit HomePage(MainNav& nav, QWidget* parent = nullptr);
    ~HomePage() override;
    HistoryColumn* historyColumn() const { return m_history; }
    bool wide() const { return m_wide; }
    // The page column now; it scrolls unless the flat layout is on.
    QWidget* column() const { return m_column; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    HealthCard* makeHealthCard(QWidget* column);
    void placeWelcome(QVBoxLayout& layout);
    // The point-while-you-talk card, unless the user closed it.
    void placePointHero(QVBoxLayout& layout);
    // The checklist of this build; it fades out where the last build showed it to stay.
    StartList* startList(const std::vector<StartStep>& steps, int below, QWidget* parent);
    // The health card follows the monitor's report; the rest of the page stays.
    void refreshHealth();
    void openDetail(const HistoryItem& item, bool play);

    MainNav& m_nav;
    // One of the two holds the page column: the scroll area, or without scrolling (the flat
    // layout) a plain holder.
    QScrollArea* m_scroll = nullptr;
    QWidget* m_flat = nullptr;
    QWidget* m_column = nullptr;
    HistoryColumn* m_history = nullptr;
    HealthCard* m_health = nullptr;
    // The welcome banner outlives the page's rebuilds, so that it can fade away as it goes.
    QPointer<HomeWelcome> m_welcome;
    // So does the point-while-you-talk card, which fades in once, when the page first holds it.
    QPointer<PointHero> m_hero;
    NotificationObservation m_healthChanges;
    bool m_wide = true;
    // The last build showed the start checklist to stay.
    bool m_startShown = false;
    int m_historyObserver = 0;
    // The search survives a rebuild while the page shows.
    QString m_query;
};

// The health report the home page shows; the shared monitor's unless a test puts one in place.
input::HealthReport homeHealthReport();

} // namespace quillon::ui
