#pragma once
// A key combination drawn as a raised key cap: white bold text on a brand-coloured face over a
// darker band that shows as its side. Every measure is a share of the text's size.

#include <QWidget>

namespace quillon::ui {

class AccentKey : public QWidget
{
public:
    static constexpr double kSideInset = 0.42;
    static constexpr double kTopInset = 0.10;
    static constexpr double kBottomInset = 0.16;
    static constexpr double kRadius = 0.34;
    // How far the key's side shows below its face, in points.
    static constexpr double kSideDepth = 3;
    static constexpr QRgb kSideColour = 0xC7331A; // sRGB (0.78, 0.20, 0.10)

    // `letterSpacing` in points, as the text around the key has it.
    AccentKey(const QString& text, double size, double letterSpacing = 0,
              QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QFont font() const;
    // The key's face; its side lies kSideDepth below it.
    QRectF faceRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_size;
    double m_letterSpacing;
};

} // namespace quillon::ui
