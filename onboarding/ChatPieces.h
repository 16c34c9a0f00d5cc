#pragma once
// The practice chat's own pieces: the contact's avatar, a gradient disc with the name's initial
// and an online dot on its bottom trailing corner, and the round send button with its up arrow,
// inked while there is something to send.

#include <QAbstractButton>
#include <QWidget>

namespace quillon::onboarding {

class ChatAvatar : public QWidget
{
public:
    static constexpr int kSide = 26;
    static constexpr int kDot = 8;
    static constexpr double kDotBorder = 1.5;
    // How far the dot stands out of the avatar's corner, right and down.
    static constexpr int kDotOffset = 1;
    static constexpr double kInitialSize = 11.5;

    explicit ChatAvatar(const QString& name, QWidget* parent = nullptr);
    // The disc, in the widget.
    QRectF disc() const;
    QRectF dot() const;
    // The name's first character as a reader sees it: its first grapheme, whatever the script.
    const QString& initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initial;
};

class SendButton : public QAbstractButton
{
public:
    static constexpr int kSide = 26;
    static constexpr double kArrowHeight = 10;
    static constexpr double kArrowWeight = 1.8;

    explicit SendButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillon::onboarding
