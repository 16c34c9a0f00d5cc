#pragma once
// The banner that greets a user who has just finished the onboarding: a check, a title, the key
// to dictate with (drawn as key caps), while the contribution notice is due the sentence that
// invites to contribute with its details, and a close button, in a box tinted with the accent
// colour. It goes for good, fading away, once the user has dictated three times or three days
// have passed since it first showed, or when it is closed. A static preview shows it whatever
// the records say and stores nothing. Main thread only.

#include "history/UsageEntry.h"

#include <QWidget>

#include <chrono>
#include <vector>

class QAbstractButton;

namespace quillon::ui {

class ImproveSentence;
class KeyTextLabel;
class Reveal;

class HomeWelcome : public QWidget
{
public:
    static inline const QString kVisibleKey = QStringLiteral("homeWelcome");
    static inline const QString kSinceKey = QStringLiteral("homeWelcomeSince");
    static constexpr double kRadius = 14;
    static constexpr int kPadding = 16;
    static constexpr int kBelow = 22;
    static constexpr double kFillOpacity = 0.08;
    static constexpr double kBorderOpacity = 0.25;
    static constexpr std::chrono::milliseconds kFade{200};
    enum class Mode { live, staticPreview };

    HomeWelcome(const std::vector<history::UsageEntry>& usage, Mode mode,
                QWidget* parent = nullptr);

    // The records changed, or the banner is shown again: a banner whose time is over fades
    // away for good; one without a start stores it now.
    void refresh(const std::vector<history::UsageEntry>& usage);
    // The banner is on the page or coming onto it.
    bool on() const;
    QAbstractButton* closeButton() const { return m_close; }
    KeyTextLabel* keyLine() const { return m_keyLine; }
    // None unless the contribution notice was due when the banner was made.
    ImproveSentence* contributeLine() const { return m_contributeLine; }
    Reveal& reveal() const { return *m_reveal; }
    // The tinted box, within the widget: the room below it is the page's.
    QRectF boxRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool done(const std::vector<history::UsageEntry>& usage) const;
    void goAway();

    const Mode m_mode;
    KeyTextLabel* m_keyLine;
    ImproveSentence* m_contributeLine = nullptr;
    QAbstractButton* m_close;
    Reveal* m_reveal;
};

} // namespace quillon::ui
