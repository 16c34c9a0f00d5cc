#pragma once
// The result card's rows: speech paragraphs edited in place, action chips and two-column grids of
// screenshot tiles, one group per row, each row a drag source and a drop target for reordering.
// Row widgets are kept by unit id across changes of the draft, so a drag or an edit survives the
// draft's units moving under it.

#include "ui/resultcard/ResultDraft.h"

#include <QUuid>
#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QTextEdit;
class QVBoxLayout;

namespace quillon::ui {

class ResultCardView;

// Consecutive image units share one group; any other unit stands alone.
std::vector<std::vector<ResultDraft::Unit>> cardGroups(const std::vector<ResultDraft::Unit>& units);

// The black round button with a white cross that deletes a unit.
class DeleteButton : public QWidget
{
public:
    enum class Size { small, normal };
    DeleteButton(Size size, QWidget* parent);
    std::function<void()> onClick;
    std::function<void()> onLeave = [] {};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Size m_size;
};

// What every row shares: the hover tracking, the drag source and the drop target.
class CardRow : public QWidget
{
public:
    CardRow(ResultCardView& card, const QUuid& id, QWidget* parent);
    const QUuid& id() const { return m_id; }
    virtual void refresh(const ResultDraft::Unit& unit) = 0;

protected:
    // Whether a drag that starts here is the card's drag.
    virtual bool dragEnabled() const { return true; }
    virtual void clicked() {}

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    ResultCardView& m_card;

private:
    QUuid m_id;
    std::optional<QPoint> m_pressAt;
};

class SpeechRow : public CardRow
{
public:
    SpeechRow(ResultCardView& card, const QUuid& id, QWidget* parent);
    void refresh(const ResultDraft::Unit& unit) override;
    QTextEdit* editor() const { return m_editor; }
    QLabel* label() const { return m_label; }

protected:
    bool dragEnabled() const override;
    void clicked() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openEditor(const QString& text);
    void closeEditor();

    QVBoxLayout* m_layout;
    QLabel* m_label;
    QTextEdit* m_editor = nullptr;
};

class ActionChip : public CardRow
{
public:
    ActionChip(ResultCardView& card, const QUuid& id, QWidget* parent);
    void refresh(const ResultDraft::Unit& unit) override;
    QLabel* caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_caption;
    DeleteButton* m_delete;
};

class ImageTile : public CardRow
{
public:
    ImageTile(ResultCardView& card, const QUuid& id, QWidget* parent);
    void refresh(const ResultDraft::Unit& unit) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void clicked() override;
    void paintEvent(QPaintEvent* event) override;

private:
    ResultDraft::Unit m_unit;
    QImage m_image;
};

// The rows block: the card's units as rows, in the draft's order.
class CardRows : public QWidget
{
public:
    explicit CardRows(ResultCardView& card);

    // Rebuilds the order of the rows from the draft, keeping every row whose unit stays.
    void rebuild();
    // The card's hover, edit or drag state changed.
    void refreshState();
    CardRow* row(const QUuid& id) const;
    QLabel* emptyText() const { return m_empty; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeDeleteButton();
    // The rows that stay glide from where they were drawn to the places just laid out.
    void glideToNewPlaces(const std::map<QUuid, QPoint>& drawnAt);

    ResultCardView& m_card;
    QVBoxLayout* m_layout;
    QLabel* m_empty;
    DeleteButton* m_delete;
    std::map<QUuid, CardRow*> m_rows;
    std::vector<QWidget*> m_groups;
    // The ids and image flags the rows were last laid out for.
    std::vector<std::pair<QUuid, bool>> m_layoutShown;
    bool m_built = false;
};

} // namespace quillon::ui
