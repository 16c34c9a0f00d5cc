#pragma once
// The dictate step's illustration: a small chat whose message field is the practice field. It
// shows the other person's question, the last message the user sent, the hint of what to say
// until something was practised or sent, the listening state while a practice recording runs,
// and a sticker once a practice dictation put its words in the field. It follows the model in
// place, so the field keeps its focus and caret through every change.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace quillon::onboarding {
class ListeningBars;
}

namespace quillon::onboarding {

class OnboardingModel;
class PracticeField;

class DictateVisual : public QWidget
{
public:
    DictateVisual(OnboardingModel& model, std::function<QString()> talkKeyText,
                  QWidget* parent = nullptr);

    // Shows the model's state; the view calls it on every change of the model.
    void refresh();
    PracticeField* field() const { return m_field; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildComposer();

    OnboardingModel& m_model;
    std::function<QString()> m_talkKeyText;
    PracticeField* m_field = nullptr;
    QLabel* m_sentBubble = nullptr;
    QWidget* m_hint = nullptr;
    ListeningBars* m_bars = nullptr; // before the listening text
    QLabel* m_overlay = nullptr;     // the placeholder or the listening text, over an empty field
    QLabel* m_sticker = nullptr;
    QAbstractButton* m_send = nullptr;
    QWidget* m_composer = nullptr;
};

} // namespace quillon::onboarding
