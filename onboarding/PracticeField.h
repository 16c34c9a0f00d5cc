#pragma once
// The practice chat's message field: plain text, Return sends and Shift-Return breaks the line.
// A text set from outside moves the caret to the end; setting the text it already holds touches
// nothing, so a refresh while the user types keeps the selection. Main thread only.

#include <QPlainTextEdit>

#include <functional>

namespace quillon::onboarding {

class PracticeField : public QPlainTextEdit
{
public:
    // The room above and below the text; none at its sides.
    static constexpr int kTextInset = 4;

    explicit PracticeField(QWidget* parent = nullptr);

    std::function<void()> onSend;
    // The user's edits, each time the text changes.
    std::function<void(const QString&)> onEdited;

    void showText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_settingText = false;
};

} // namespace quillon::onboarding
