#pragma once
// The small capsule that invites the user to try on the step's picture: a hand pointing down and
// "Try it here", laid over the picture's top edge. It hides what lies beneath it and always
// keeps its whole width.

#include <QWidget>

namespace quillon::onboarding {

class TryHereTag : public QWidget
{
public:
    static constexpr int kHeight = 24;
    static constexpr int kInset = 11;
    static constexpr int kSpacing = 5;
    static constexpr double kTextSize = 11.5;
    static constexpr double kGlyphSize = 10;
    static constexpr double kTint = 0.10;
    static constexpr double kBorder = 0.35;
    // How far above the picture's top edge the tag's top stands.
    static constexpr int kAboveEdge = 12;

    explicit TryHereTag(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The text's and the hand's colour now.
    QColor inkColour() const;

    // Lays the tag over `picture`'s top edge, centred, in the picture's parent, and keeps it
    // there while the picture moves; the tag goes with the picture.
    void layOver(QWidget& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QString m_text;
    QWidget* m_picture = nullptr;
};

} // namespace quillon::onboarding
