#pragma once
// The dictate step's illustration: a small chat whose message field is the practice field. It
// shows the other person's question, the last message the user sent, the hint of what to say
// until something was practised or sent, the listening state while a practice recording runs,
// and a sticker once a practice dictation put its words in the field. It follows the model in
// place, so the field keeps its focus and caret through every change.

#include "ui/looks/Reveal.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace quillon::onboarding {
class ListeningBars;
}

namespace quillon::ui {
class KeyTextLabel;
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
    // Over the empty field: the placeholder, and, while listening, the listening text after the
    // bars; each fades in and out in 0.15 s.
    ui::KeyTextLabel* placeholder() const { return m_placeholder; }
    ui::KeyTextLabel* listeningText() const { return m_listeningText; }
    ui::Reveal* placeholderReveal() const { return m_placeholderReveal; }
    ui::Reveal* listeningReveal() const { return m_listeningReveal; }
    QLabel* sticker() const { return m_sticker; }
    // The last message sent, in at most three lines.
    QLabel* sentBubble() const { return m_sentBubble; }
    // How the sticker, the last sent message and the hint come and go.
    ui::Reveal* stickerReveal() const { return m_stickerReveal; }
    ui::Reveal* sentReveal() const { return m_sentReveal; }
    ui::Reveal* hintReveal() const { return m_hintReveal; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildComposer();
    // Over the composer's top trailing corner, clear of the field's first line.
    void placeSticker();
    // The labels on the field's first line, the listening text as wide as the bars leave it.
    void placeOverlay();

    OnboardingModel& m_model;
    std::function<QString()> m_talkKeyText;
    PracticeField* m_field = nullptr;
    // A bubble is as wide as its text on one line, or the whole width it may take, wrapped.
    void fitBubbles();

    QLabel* m_askBubble = nullptr;
    QLabel* m_sentBubble = nullptr;
    QString m_sentText; // the last message sent, whole
    QWidget* m_hint = nullptr;
    QWidget* m_overlays = nullptr; // over the empty field, holding the two lines below
    ui::KeyTextLabel* m_placeholder = nullptr;
    QWidget* m_listeningLine = nullptr; // the bars, then the listening text
    ListeningBars* m_bars = nullptr;
    ui::KeyTextLabel* m_listeningText = nullptr;
    ui::Reveal* m_placeholderReveal = nullptr; // owned by the placeholder
    ui::Reveal* m_listeningReveal = nullptr;   // owned by the listening line
    QLabel* m_sticker = nullptr;
    QAbstractButton* m_send = nullptr;
    QWidget* m_composer = nullptr;
    ui::Reveal* m_stickerReveal = nullptr; // owned by the sticker
    ui::Reveal* m_sentReveal = nullptr;    // owned by the sent message's row
    ui::Reveal* m_hintReveal = nullptr;    // owned by the hint
};

} // namespace quillon::onboarding
