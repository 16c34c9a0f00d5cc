#pragma once
// The floating window the result card lives in: a frameless tool window above every other window
// that shows without taking the keyboard focus and without activating the program, and takes the
// focus only when the user starts editing (makeKey). While it has the focus, the six edit
// shortcuts (Ctrl+X, C, V, A, Z and Ctrl+Shift+Z) go to its focused text control first. It
// closes by fading out over 0.18 s. One panel serves one card; hosts make a new one for the next.

#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace quillon::ui {

class EditablePanel : public QWidget
{
public:
    static constexpr std::chrono::milliseconds kFadeOut{180};

    // The panel hosts `content` at its size and follows it when it grows or shrinks.
    explicit EditablePanel(QWidget* content);
    ~EditablePanel() override;

    QWidget* content() const { return m_content; }
    // Lets the panel take the keyboard focus and asks for it.
    void makeKey();
    // Whether the panel has the keyboard focus: the edit shortcuts are routed only then.
    bool isKey() const;
    // Fades the panel out and hides it; `done` runs once it is hidden.
    void fadeOut(std::function<void()> done = {});

    // The first visible panel among the program's windows, as the card's rows find it.
    static EditablePanel* firstVisible();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_content;
    QVariantAnimation* m_fade = nullptr;
};

} // namespace quillon::ui
