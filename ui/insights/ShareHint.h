#pragma once
// The share toast and the share anchor. The toast is a short text in a floating capsule at the
// top centre of the screen under the pointer, above every window and on every desktop; clicks go
// through it and it never takes the focus. Each show replaces the text and starts a new
// generation: only the newest show's timer hides it. It fades in and out only under a
// compositing manager; without one it shows and hides at once, shaped to its capsule. The anchor
// is the More button's place, for what is shown beside it.

#include "core/Executor.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

namespace quillon::ui {

// The capsule with its check mark and one line of text, with room around it for the shadow.
class ShareHintView : public QWidget
{
public:
    static constexpr int kHeight = 40;
    static constexpr int kMargin = 18;
    static constexpr int kLeading = 10;
    static constexpr int kTrailing = 18;
    static constexpr int kSpacing = 10;
    static constexpr int kCheckFrame = 20;
    static constexpr double kTextSize = 14;
    static constexpr double kFillOpacity = 0.94;
    static constexpr double kBorderOpacity = 0.12;
    static constexpr double kShadowOpacity = 0.28;
    static constexpr double kShadowRadius = 12;
    static constexpr double kShadowDrop = 4;

    explicit ShareHintView(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    // The capsule inside the margins.
    QRect capsule() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

class ShareHint
{
public:
    static constexpr int kBelowTop = 6;
    static constexpr Seconds kFadeIn{0.2};
    static constexpr Seconds kFadeOut{0.35};

    static ShareHint& shared();
    ShareHint();
    ~ShareHint();

    // Shows the text for `duration`; nothing happens without a screen.
    void show(const QString& text, Seconds duration);
    // The toast window, made on the first show and kept; null before it.
    QWidget* panel() const;
    int generation() const { return m_generation; }

private:
    class Panel;
    void hide(int generation);

    std::unique_ptr<Panel> m_panel;
    int m_generation = 0;
    // Delayed steps hold this weakly and do nothing once the hint is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Where the More button stands, so that what it opens can be placed beside it. Empty until the
// button is given, and again once the button is gone.
class ShareAnchor
{
public:
    void attach(QWidget* view) { m_view = view; }
    QWidget* view() const { return m_view; }
    // The button's frame on the screen; empty without a view.
    QRect globalGeometry() const;

private:
    QPointer<QWidget> m_view;
};

} // namespace quillon::ui
