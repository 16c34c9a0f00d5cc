#pragma once
// Text too long to lay out at once, shown in pieces the user reads in turn. A label lays out its
// whole text at every resize, and one unbroken run of letters (which it breaks anywhere) costs the
// square of its length: the whole of a long dictation held the main thread. So each piece is a
// label of at most kPieceCharacters, cut where a line may break, and an unbroken run longer than a
// line is cut into lines of its own at characters' ends, and the pieces are cut and laid out only as the user reads on. Main thread only.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quillon::ui {

// Cuts a text into pieces front to back, each looked at no further than its own limit: linear
// however long the text and its unbroken runs.
class TextPieces
{
public:
    // A piece holds at most limit characters, and a run without a line break is cut into
    // pieces of at most runLimit.
    TextPieces(const QString& text, qsizetype limit, qsizetype runLimit);

    // The next piece, none once the text is used up. The pieces joined are the text.
    std::optional<QString> next();

private:
    // The length of the piece that starts at start.
    qsizetype pieceLength(qsizetype start) const;
    // The length of the piece cut from the unbroken run that window begins with.
    qsizetype runPieceLength(const QString& window) const;

    QString m_text;
    qsizetype m_limit;
    qsizetype m_runLimit;
    qsizetype m_start = 0;
};

class PagedText : public QWidget
{
    Q_OBJECT // found among the sheet's children by its type

public:
    static constexpr qsizetype kPieceCharacters = 2000;
    // What one line of the sheet holds of a run without a line break, which a label would not
    // wrap but cut off at its edge.
    static constexpr qsizetype kRunPieceCharacters = 40;
    // What is laid out on opening and added each time the reader reaches the end of it.
    static constexpr int kPiecesAtOnce = 8;

    using MakeLabel = std::function<QLabel*(const QString& piece, QWidget* parent)>;
    PagedText(const QString& text, MakeLabel makeLabel, QWidget* parent = nullptr);

    bool complete() const { return m_complete; }
    // Lays out the next pieces, when some are left.
    void showMore();

private:
    TextPieces m_pieces;
    MakeLabel m_makeLabel;
    QVBoxLayout* m_layout;
    bool m_complete = false;
};

} // namespace quillon::ui
