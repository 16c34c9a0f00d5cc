/*
 * Shows a long text as a column of labels, so that no single label has to lay out all of it.
 * TextPieces walks the text once from front to back and hands out pieces within a character limit.
 * PagedText turns them into widgets through the given factory, one batch in the constructor and
 * another at each call of showMore.
 */
#include "ui/PagedText.h"

#include <QLabel>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace quillon::ui {

TextPieces::TextPieces(const QString& text, qsizetype limit)
    : m_text(text)
    , m_limit(limit)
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
    if (m_text.size() - start <= m_limit)
        return m_text.size() - start;
    // One character past the limit, so that a break right at the limit is seen as one.
    const QString window = m_text.mid(start, m_limit + 1);
    // Line breaks are tried first. With a limit of 10 and the last break at 7, the piece has 7
    // characters; only when no break lies after 0 is the text cut between graphemes.
    for (const QTextBoundaryFinder::BoundaryType type :
         {QTextBoundaryFinder::Line, QTextBoundaryFinder::Grapheme}) {
        QTextBoundaryFinder boundaries(type, window);
        boundaries.setPosition(m_limit);
        if (boundaries.isAtBoundary() || boundaries.toPreviousBoundary() > 0)
            return boundaries.position();
    }
    // A character longer than the limit: cut it, but never inside a surrogate pair.
    return window[m_limit - 1].isHighSurrogate() ? m_limit + 1 : m_limit;
}

PagedText::PagedText(const QString& text, MakeLabel makeLabel, QWidget* parent)
    : QWidget(parent)
    , m_pieces(text, kPieceCharacters)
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
        // The end is noticed only when a piece is asked for and none comes.
        if (std::optional<QString> piece = m_pieces.next())
            m_layout->addWidget(m_makeLabel(*piece, this));
        else
            m_complete = true;
    }
}

} // namespace quillon::ui
