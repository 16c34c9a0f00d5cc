#pragma once
// A lenient reader of SVG path data (the `d` attribute: M L H V C S Q T A Z, absolute and
// relative, implicit repetition, arcs as cubic curves of at most 90° each). It never reports an
// error: it stops at the first thing it cannot read and gives the path built so far. Work and
// memory grow with the length of the data alone: every command consumes input, and an arc is at
// most four curves.

#include <QByteArray>
#include <QPainterPath>
#include <QString>

#include <optional>

namespace quillon::ui {

QPainterPath parseSvgPath(const QString& data);

// The cursor over the data's bytes.
class SvgPathScanner
{
public:
    explicit SvgPathScanner(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    // Space, tab, line feed, carriage return and comma.
    void skipSeparators();
    // One number after the separators; on failure the cursor stays where the number would begin.
    std::optional<double> number();
    // An arc flag: "0" or "1" after the separators.
    std::optional<bool> flag();
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    char peek() const { return atEnd() ? '\0' : m_bytes[m_pos]; }
    void advance() { ++m_pos; }
    qsizetype position() const { return m_pos; }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

} // namespace quillon::ui
