#pragma once
// The two buttons a signed-out user starts the browser sign-in with: a Google account or an
// e-mail address. White capsules with a grey outline (near-black in a dark window), a faint tint
// under the pointer; they only call the actions their owner gives. A button is its capsule: the
// pointer over a corner outside it neither tints nor clicks it.

#include "ui/looks/Motion.h"

#include <QAbstractButton>
#include <QPainterPath>
#include <QWidget>

#include <functional>

namespace quillon::ui {

class ProviderButton : public QAbstractButton
{
public:
    static constexpr double kTitleSize = 14;
    // A title too long for the button shrinks to this share of its size before it is cut.
    static constexpr double kLeastTitleScale = 0.8;
    static constexpr double kIconFrame = 18;
    static constexpr double kPressedOpacity = 0.85;
    static constexpr double kHoverTint = 0.08;

    enum class Mark { google, envelope };
    ProviderButton(const QString& title, Mark mark, QSize size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return m_size; }
    // The pointer is over the capsule.
    bool hovered() const { return m_hovered; }
    // The title's font at the button's width.
    QFont titleFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPainterPath capsule() const;
    double titleRoom() const;
    void setHovered(bool hovered);

    Mark m_mark;
    QSize m_size;
    bool m_hovered = false;
    // The hover tint's look: it fades as the state changes at once. Owned by the button.
    Fade* m_hoverLook;
};

class SignInButtons : public QWidget
{
public:
    // Side by side stacks them where the width has no room for both; either way they stand at
    // the leading edge.
    enum class Arrangement { sideBySide, stacked };
    static constexpr int kSpacing = 10;

    SignInButtons(QSize buttonSize, Arrangement arrangement, std::function<void()> google,
                  std::function<void()> email, QWidget* parent = nullptr);
    ProviderButton* googleButton() const { return m_google; }
    ProviderButton* emailButton() const { return m_email; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool sideBySideAt(int width) const;

    Arrangement m_arrangement;
    ProviderButton* m_google;
    ProviderButton* m_email;
};

} // namespace quillon::ui
