#pragma once
// A text of the program's own windows: the system font at a size, weight and letter spacing, in a
// palette colour resolved for the window it is drawn in (or the surrounding text colour), on one
// line that never truncates, on one line that shrinks to fit its width before it is cut, or
// wrapped over as many lines as it needs, with extra line spacing. It is laid out inside its
// contents margins, in the widget's direction (a right-to-left interface puts its lines at the
// right), and only up to kLaidOutCharacters of its text: a hostile text of megabytes costs no
// more than a page's worth.

#include "ui/looks/Palette.h"

#include <QWidget>

#include <optional>

namespace quillon::ui {

struct TextStyle
{
    // one: as wide as the text; shrinking: as wide as it is given, the text first shrinking to
    // `leastScale` of its size and only then cut with an ellipsis, centred on the height.
    enum class Lines { one, shrinking, wrapped };

    double size = 13;
    QFont::Weight weight = QFont::Normal;
    // Added between characters (kerning), in points.
    double letterSpacing = 0;
    // Added between wrapped lines, in points.
    double lineSpacing = 0;
    bool italic = false;
    // None: the surrounding text colour.
    std::optional<DynamicColor> colour;
    Lines lines = Lines::one;
    // Wrapped text beyond this many lines ends its last one with an ellipsis; 0: no limit.
    int maxLines = 0;
    // The least share of its size a shrinking line is drawn at.
    double leastScale = 1;
    enum class Align { leading, centre };
    // Each wrapped line's place in the width.
    Align align = Align::leading;
    // The order the characters read in: the interface's, or, for a text from elsewhere (a term,
    // a name), that of its first letter, so that "C++" stays "C++" in a right-to-left interface.
    // The lines stand at the interface's leading edge either way.
    enum class Reading { interface, ownLetters };
    Reading reading = Reading::interface;
};

class PaletteText : public QWidget
{
public:
    // More than any window shows at once; the rest shows as an ellipsis.
    static constexpr qsizetype kLaidOutCharacters = 2000;

    PaletteText(const QString& text, TextStyle style, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // What is laid out of the text: all of it, or its first kLaidOutCharacters at a character's
    // end and an ellipsis.
    const QString& laidOutText() const { return m_laidOut; }
    void setText(const QString& text);
    void setOpacity(double opacity);
    // None: the surrounding text colour.
    void setColour(const std::optional<DynamicColor>& colour);
    double opacity() const { return m_opacity; }
    // The colour the text is drawn in now.
    QColor colour() const;
    QFont font() const;
    // The font the text is drawn in at the widget's width: a shrinking line's fitted one.
    QFont shownFont() const;

    bool hasHeightForWidth() const override { return m_style.lines == TextStyle::Lines::wrapped; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct LaidOutHeight
    {
        int width;
        QFont font;
        int height;
    };
    // The width the text is laid out in when the widget is `width` wide.
    int textWidth(int width) const;
    int textHeight(int width) const;

    QString m_text;
    QString m_laidOut;
    // The last height the text was laid out to: a layout asks for the same width many times.
    mutable std::optional<LaidOutHeight> m_lastHeight;
    TextStyle m_style;
    double m_opacity = 1;
};

} // namespace quillon::ui
