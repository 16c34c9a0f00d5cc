#pragma once
// The result card's widget: the frame (body, border, shadow and the padding that leaves room for
// it), the header and the rows area, and the card's state: which unit is edited, hovered or
// dragged, and the retranscription. The rows themselves are ui/resultcard/ResultCardRows.h.

#include "ui/looks/Reveal.h"
#include "ui/resultcard/ResultCard.h"

#include <QPointer>
#include <QUuid>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QScrollArea;

namespace quillon::ui {

class CardRows;

class ResultCardView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 420;
    static constexpr int kPadding = 20;
    static constexpr int kMinimumBodyHeight = 44;

    ResultCardView(std::shared_ptr<ResultDraft> draft, ResultCardHost host,
                   ResultCardOptions options);
    ~ResultCardView() override;

    ResultDraft& draft() const { return *m_draft; }
    bool interactive() const { return m_options.interactive; }

    // The card's state, read by its rows.
    const std::optional<QUuid>& editing() const { return m_editing; }
    const std::optional<QUuid>& hovered() const { return m_hovered; }
    const std::optional<QUuid>& dragging() const { return m_dragging; }
    bool canRetranscribe() const { return m_canRetranscribe; }
    bool retranscribing() const { return m_retranscribing; }
    const std::optional<QString>& retranscribeError() const { return m_retranscribeError; }
    // The header's one action: revert after any change, else retranscribe when offered.
    enum class HeaderAction { none, revert, retranscribe };
    HeaderAction headerAction() const;
    int bodyHeight() const;
    CardRows* rows() const { return m_rows; }
    // How a live card comes on screen; none before, for a still render, or where nothing
    // composites.
    Reveal* appearance() const { return m_appearance; }

    // Unit actions.
    void beginEditing(const QUuid& id);
    void finishEditing();
    void remove(const QUuid& id);
    void openImage(const ResultDraft::Unit& unit);
    // Writes the text of the unit being edited, which the draft saves 0.4 s after the last one.
    void setText(const QUuid& id, const QString& text);
    void revert();
    void retranscribe();
    // Escape: ends an edit, or else closes the card.
    void exitCommand();

    // Pointer tracking over the rows, and reordering by drag and drop.
    void hoverEntered(const QUuid& id);
    void hoverLeft(const QUuid& id);
    // A drag begins on a row: it counts as the card's own drag only when `enabled`.
    void dragStarted(const QUuid& id, bool enabled);
    // The drag passes into the row of `target`: the dragged unit moves to its place at once.
    void dragEntered(const QUuid& target);
    void dropped();
    // The drag ended anywhere, a row or not: nothing is being dragged any more.
    void dragEnded();

signals:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildHeader(QVBoxLayout* layout);
    void styleAction();
    void updateHeader();
    void updateBodyHeight();
    void appear();

    std::shared_ptr<ResultDraft> m_draft;
    ResultCardHost m_host;
    ResultCardOptions m_options;

    std::optional<QUuid> m_editing;
    std::optional<QUuid> m_hovered;
    std::optional<QUuid> m_dragging;
    bool m_shown = false;
    bool m_canRetranscribe = false;
    bool m_retranscribing = false;
    std::optional<QString> m_retranscribeError;
    // Gone with the card, so a retranscription finishing later writes nothing back.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QLabel* m_error = nullptr;
    QPushButton* m_action = nullptr;
    QScrollArea* m_scroll = nullptr;
    CardRows* m_rows = nullptr;
    QPointer<Reveal> m_appearance; // owned by the card
};

} // namespace quillon::ui
