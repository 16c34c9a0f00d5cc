#include "ui/components/PagedText.h"

#include <QLabel>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace quillon::ui {

TextPieces::TextPieces(const QString& text, qsizetype limit, qsizetype runLimit)
    : m_text(text)
    , m_limit(limit)
    , m_runLimit(runLimit)
{
}

std::optional<QString> TextPieces::next()
{
    if (m_start >= m_text.size())
        return std::nullopt;
    const qsizetype length = pieceLength(m_start);
    QString piece = m_text.mid(m_start, length);
    m_start += length;
    return piece;
}

qsizetype TextPieces::pieceLength(qsizetype start) const
{
    // One character past the limit, so that a break right at the limit is seen as one.
    const QString window = m_text.mid(start, m_limit + 1);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, window);
    qsizetype previous = 0;
    for (qsizetype next = lines.toNextBoundary(); next > 0 && next <= m_limit;
         next = lines.toNextBoundary()) {
        // A run longer than a line would be cut off at the label's edge: it becomes pieces of
        // its own, a line's worth each.
        if (next - previous > m_runLimit)
            return previous > 0 ? previous : runPieceLength(window);
        previous = next;
    }
    if (previous > 0)
        return previous;
    return runPieceLength(window);
}

qsizetype TextPieces::runPieceLength(const QString& window) const
{
    if (window.size() <= m_runLimit)
        return window.size();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window.left(m_runLimit + 1));
    graphemes.setPosition(m_runLimit);
    if (graphemes.isAtBoundary() || graphemes.toPreviousBoundary() > 0)
        return graphemes.position();
    // A character longer than the limit: cut it, but never inside a surrogate pair.
    return window[m_runLimit - 1].isHighSurrogate() ? m_runLimit + 1 : m_runLimit;
}

PagedText::PagedText(const QString& text, MakeLabel makeLabel, QWidget* parent)
    : QWidget(parent)
    , m_pieces(text, kPieceCharacters, kRunPieceCharacters)
    , m_makeLabel(std::move(makeLabel))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    showMore();
}

void PagedText::showMore()
{
    for (int count = 0; count < kPiecesAtOnce && !m_complete; ++count) {
        if (std::optional<QString> piece = m_pieces.next())
            m_layout->addWidget(m_makeLabel(*piece, this));
        else
            m_complete = true;
    }
}

} // namespace quillon::ui
