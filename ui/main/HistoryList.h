#pragma once
// The history column of the home page: its header with the search, then a spinner, the empty
// state or the recordings by day with the retention note. A row shows the time, where the text
// went, two lines of it and up to three screenshots; under the pointer it shows the length and
// the copy, reveal and more buttons instead of the screenshots. A click opens the detail.

#include "history/HistoryItem.h"
#include "ui/components/Buttons.h"
#include "ui/looks/Reveal.h"
#include "ui/main/HomeRules.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollBar;
class QVBoxLayout;

namespace quillon::ui {

class AppIcon;

class PaletteText;
class SearchField;

// Copies the recording's session file as a dictation's result is copied. False when the file
// cannot be read: nothing was copied.
bool copyHistoryItem(const HistoryItem& item);
// Shows "session.md" of the recording in the file manager (or opens its folder).
void revealHistoryItem(const HistoryItem& item);
// Moves the recording to the trash; when the trash refuses, asks before removing it for good.
// True when the recording is gone.
bool deleteHistoryItem(const HistoryItem& item, QWidget* asker);

// The summary texts of a recording, in the order they drop last: length, shots, points (the
// row's hover strip leaves the points out).
enum class MetaPoints { included, leftOut };
QStringList metaParts(const HistoryItem& item, MetaPoints points = MetaPoints::included);
// How many of the parts fit beside the leading label: parts drop from the end before the label
// is cut.
int metaPartsThatFit(double leading, const std::vector<double>& parts, double separator,
                     double spacing, double available);

// "Pasted into Firefox", "In Firefox", "Copied", or nothing, then the parts that fit.
class MetaLine : public QWidget
{
public:
    static constexpr double kSize = 12;
    static constexpr int kSpacing = 6;

    explicit MetaLine(const HistoryItem& item, QWidget* parent = nullptr);
    // The texts shown at the current width.
    QStringList shownParts() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QStringList m_parts;
};

// The "more" button and its menu: copy text, copy path, play video (with a video), delete.
class MoreMenu : public IconButton
{
public:
    // `deleted` runs once the recording was deleted through the menu.
    MoreMenu(const HistoryItem& item, std::function<void()> play,
             std::function<void()> deleted = {}, QWidget* parent = nullptr);
    // Whether "play video" is in the menu: not while the video already plays.
    void setPlayOffered(bool offered);

private:
    // Absent when the recording has no video or nothing plays it.
    QAction* m_play = nullptr;
};

class HistoryRow : public QWidget
{
public:
    static constexpr int kPaddingX = 20;
    static constexpr int kPaddingY = 15;
    static constexpr int kTimeColumn = 88;
    static constexpr int kSpacing = 16;
    static constexpr double kPreviewSize = 14.5;
    static constexpr QSize kThumb{54, 36};
    static constexpr int kThumbOverlap = 16;
    static constexpr int kShownShots = 3;
    static constexpr double kCopiedSeconds = 1.5;

    HistoryRow(const HistoryItem& item, bool last, std::function<void()> open,
               std::function<void()> play, QWidget* parent = nullptr);
    bool hovered() const { return m_hovered; }
    QWidget* hoverStrip() const { return m_strip; }
    IconButton* copyButton() const { return m_copy; }
    AppIcon* appIcon() const { return m_appIcon; }
    // The preview keeps clear of the thumbnails by this much.
    static int previewTrailing(qsizetype shots);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);
    void placeOverlays();

    HistoryItem m_item;
    bool m_last;
    std::function<void()> m_open;
    bool m_hovered = false;
    QWidget* m_thumbs = nullptr;
    // The application's icon, muted until the pointer is over the row; none without one.
    AppIcon* m_appIcon = nullptr;
    QWidget* m_strip;
    // The fill, the strip and the thumbnails change with the hover over its short fade.
    Fade* m_hoverLook = new Fade(*this, motion::kHover);
    Reveal* m_stripReveal = nullptr;
    Reveal* m_thumbsReveal = nullptr;
    IconButton* m_copy;
    std::shared_ptr<int> m_copyGeneration = std::make_shared<int>(0);
};

// The column: title, search, and the list for the current history and query. Rows are built as
// they near the view: a batch at first, then more whenever the page scrolls within a screen or two
// of the last one built, so a long history costs no more than what was seen.
class HistoryColumn : public QWidget
{
public:
    static constexpr int kHeaderHeight = 32;
    static constexpr int kSearchWidth = 240;
    static constexpr int kRowsPerBatch = 20;
    // Rows are added while less than this many heights of the view lie below the scrolled place.
    static constexpr int kViewsAhead = 2;

    // `items` gives the history's items now, `loaded` whether the first scan is in.
    HistoryColumn(std::function<std::vector<HistoryItem>()> items, std::function<bool()> loaded,
                  std::function<void(const HistoryItem&, bool play)> open,
                  QWidget* parent = nullptr);
    // Builds the list again from the history and the query.
    void refresh();
    SearchField* searchField() const { return m_search; }
    IconButton* searchButton() const { return m_searchButton; }
    // How the search field and its button come and go.
    Reveal* searchReveal() const { return m_searchReveal; }
    Reveal* searchButtonReveal() const { return m_searchButtonReveal; }
    // The rows built now, in order.
    std::vector<HistoryRow*> rows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Where the next row goes: its day group, its place in the group, and the group's card once
    // the group was begun.
    struct Cursor
    {
        std::size_t group = 0;
        std::size_t item = 0;
        QVBoxLayout* card = nullptr;
    };

    void openSearch();
    void closeSearch();
    void buildRows(int count);
    void buildTowardsTheView();

    std::function<std::vector<HistoryItem>()> m_items;
    std::function<bool()> m_loaded;
    std::function<void(const HistoryItem&, bool)> m_openItem;
    IconButton* m_searchButton;
    SearchField* m_search;
    Reveal* m_searchReveal;       // owned by the field
    Reveal* m_searchButtonReveal; // owned by the button
    QVBoxLayout* m_list;
    // The day groups of the list shown, the rows built of them and the layout they go in.
    std::vector<DayGroup> m_groups;
    Cursor m_next;
    QVBoxLayout* m_days = nullptr;
    // The page's scroll bar, once the column is shown inside the page.
    QPointer<QScrollBar> m_scrollBar;
};

} // namespace quillon::ui
