#pragma once
// Sentences with key caps: the names of keys inside a plain sentence (a hint to hold the talk
// key, say) are found by matching a list of key names, longest first, and drawn as small caps in
// the running text. Main thread only: the cap images are cached for the life of the process,
// one per key name, size and style.

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QFont;
class QPainter;
class QRectF;

namespace quillon::input {
class Shortcuts;
}

namespace quillon::ui::keytext {

struct Part
{
    QString text;
    bool isKey = false;
    bool operator==(const Part&) const = default;
};

enum class CapStyle { light, dark, accent };

// The sentence split at the key names: a key starts only where no ASCII letter or digit comes
// before it, and ends only where none follows.
std::vector<Part> parts(const QString& sentence, const QStringList& keys);

// The display texts of the current talk, toggle and paste-last shortcuts, empty ones left out.
QStringList shortcutKeys(const input::Shortcuts& shortcuts);

// What the caps add to the sentence's width when it is measured as plain text.
double keyCapWidth(const QString& sentence, const QStringList& keys, double size);

// The cap measures at a font size.
struct CapMetrics
{
    int labelSize;
    int margin;
    int depth;
    int height;
    int faceHeight;
    int radius;
};
CapMetrics capMetrics(double size);

// How far a cap sits below the text's baseline: 2 from 20 points, 1 from 12, else 0.
int baselineDrop(double size);

// "name|size as a double|style".
QString cacheKey(const QString& key, double size, CapStyle style);
// One cap, from the cache or drawn and kept there.
QImage keyCapImage(const QString& key, CapStyle style, double size);
std::size_t cachedCapCount();

// The sentence on one line from the leading edge of `area` in the painter's layout direction,
// centred on its height, in the painter's font and pen, with its keys drawn as caps of `size`
// that sit their baseline drop below the text's baseline. A sentence without keys is drawn as
// plain text.
void drawComposedText(QPainter& painter, const QRectF& area, const QString& sentence,
                      const QStringList& keys, CapStyle style, double size);

using Line = std::vector<Part>;

// The sentence broken into lines no wider than `width` in `font`, where a line may break (after
// a space, between CJK characters) and never inside a key or between a key and a word it
// touches; a piece wider than the line has a line to itself. Spaces that end a line are dropped.
std::vector<Line> wrappedLines(const QString& sentence, const QStringList& keys, const QFont& font,
                               CapStyle style, double size, double width);

// The lines kept to at most `maxLines`: when there are more, the last kept one is shortened from
// its end, a cap at a time or a character at a time, until an ellipsis fits after it in `width`.
std::vector<Line> keptLines(std::vector<Line> lines, int maxLines, const QFont& font,
                            CapStyle style, double size, double width);

// One line's width with its caps.
double lineWidth(const Line& line, const QFont& font, CapStyle style, double size);

// The lines, one below the other from the leading edge of `area`, centred together on its height,
// in the painter's font and pen, the keys drawn as drawComposedText draws them.
void drawComposedLines(QPainter& painter, const QRectF& area, const std::vector<Line>& lines,
                       CapStyle style, double size);

} // namespace quillon::ui::keytext
