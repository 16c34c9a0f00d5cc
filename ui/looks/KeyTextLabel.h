#pragma once
// A wrapping sentence in which the names of the user's shortcut keys stand as key caps (the talk
// key in a title, a task or a placeholder). Its ink is looked up each time it paints, in the
// appearance of its window; the caps take the accent style, or the light or dark one of that
// appearance. Assistive technology reads the sentence as written.

#include "ui/looks/Palette.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace quillon::ui {

class KeyTextLabel : public QWidget
{
public:
    enum class Caps { appearance, accent };

    // `size` is the point size of the text and of its caps; no `keys`: the current shortcuts'.
    KeyTextLabel(const QString& text, double size, QFont::Weight weight, DynamicColor ink,
                 Caps caps = Caps::appearance, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setInk(DynamicColor ink);
    DynamicColor ink() const { return m_ink; }
    void setKeys(QStringList keys);
    // Room added between two lines, in points.
    void setLineSpacing(double spacing);
    // Each line centred across the label, instead of from its leading edge.
    enum class Lines { leading, centred };
    void setLines(Lines lines);
    // The key names drawn as caps.
    QStringList keys() const;
    // The lines the sentence takes at the width.
    int lineCount(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double lineHeight() const;
    int textHeight(int width) const;

    QString m_text;
    double m_size;
    DynamicColor m_ink;
    Caps m_caps;
    double m_lineSpacing = 0;
    Lines m_lines = Lines::leading;
    std::optional<QStringList> m_keys;
};

} // namespace quillon::ui
