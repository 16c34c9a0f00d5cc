#pragma once
// The whole content of the onboarding window: the progress header, the page of the current step
// (its column of texts and controls beside the framed illustration) and the footer; where the
// window is cut, the header and the page scroll above the footer, which stays in view. The frame
// follows every change of the model and the account; a page is rebuilt only when what it shows
// changed, so a poll that finds nothing new leaves its controls alone under the pointer.

#include "onboarding/LanguageStep.h"
#include "onboarding/OnboardingPages.h"
#include "onboarding/SignInStep.h"

#include "ui/looks/Reveal.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace quillon::account {
class Account;
}

namespace quillon::ui {
class HostedResultCard;
}

namespace quillon::onboarding {

class DictateVisual;
class LearnPointVisual;
class PasteLineDemo;
class Footer;
class MeterVisual;
class ProgressHeader;
class TryHereTag;

class OnboardingView : public QWidget
{
public:
    static constexpr QSize kSize{800, 560};
    static constexpr int kColumnWidth = 350;
    static constexpr int kColumnSpacing = 36;
    static constexpr int kSideInset = 40;

    struct Actions
    {
        SignInActions signIn;
        PermissionActions permissions;
        LanguageActions languages;
        std::function<QString()> talkKeyText;
        // The application that also takes the talk key, while it is fn; none otherwise.
        std::function<std::optional<QString>()> fnTaker;
        // What the accessibility and microphone pages show beyond the model.
        std::function<AccessibilityFacts()> accessibilityFacts;
    };

    OnboardingView(OnboardingModel& model, account::Account& account, Actions actions,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;
    ui::HostedResultCard* tryCard() const { return m_tryCard.get(); }

    // Rebuilds what changed; the model's and the account's observers call it.
    void refresh();
    Footer* footer() const { return m_footer; }
    // What scrolls where the window is cut: the header and the page, above the footer.
    QScrollArea* pageScroll() const { return m_scroll; }
    ProgressHeader* header() const { return m_header; }
    MeterVisual* meter() const { return m_meter; }
    DictateVisual* dictate() const { return m_dictate; }
    LearnPointVisual* learn() const { return m_learn; }
    PasteLineDemo* demo() const { return m_demo; }
    // How the demo comes and goes; none off the pointing page.
    ui::Reveal* demoReveal() const { return m_demoReveal; }
    // How the pointing page's tip came in; none off that page.
    ui::Reveal* tipReveal() const { return m_tipReveal; }
    // How the dictate page's task row and speed line came in; none where the page shows none.
    ui::Reveal* taskReveal() const { return m_taskReveal; }
    ui::Reveal* rateReveal() const { return m_rateReveal; }
    // How the try page's line of how the result was delivered came in; none before a result.
    ui::Reveal* deliveredReveal() const { return m_deliveredReveal; }
    // A step's page comes in while a picture of the last one fades out over it.
    static constexpr std::chrono::milliseconds kPageFade{250};
    // How the page of a new step came in; none where the step has not changed since the window
    // opened.
    ui::Reveal* pageReveal() const { return m_pageReveal; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Return presses the page's main button, wherever the focus is that does not take it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void offerScrollBars();
    QString pageSignature() const;
    void rebuildPage();
    // The controls of the page shown, in reading order: the column, then the picture.
    QList<QWidget*> pageControls() const;
    // Tab goes down the page, then along the footer.
    void orderTabs();
    // Where the focus was on the page before a rebuild, so the new page keeps it there.
    struct PageFocus
    {
        QString name;    // the control's object name: the same control whatever its text
        qsizetype index; // else its place among the page's controls, on the same step
        Step step;
    };
    std::optional<PageFocus> pageFocus() const;
    void restoreFocus(const PageFocus& focus);
    // A picture of the page shown now, over the area it takes, fading out.
    void fadeOutPage();
    void fadeInPage();
    QWidget* buildColumn();
    QWidget* buildVisual();
    QString talkKey() const;
    std::optional<QString> fnTaker() const;
    // The pointing page's demo shows once the first pointing task is done.
    bool demoShown() const;
    // The pointing tip fades in when it is another task's.
    void showTip(QWidget& tip);
    // The dictate task row fades in when the practice changed it, the speed line when it is new.
    void showDictateTask(const DictateTask& shown);
    // How the result was delivered fades in when the result arrives on the page.
    void showDelivered(QWidget* delivered);
    // A piece of a page built afresh: it comes in with its motion once the new column is in the
    // window when it changed, and is shown at once otherwise.
    ui::Reveal* comeIn(QWidget& piece, bool changed, ui::Reveal::Motion motion);
    bool showsResultPage() const;
    void buildResultPage();

    OnboardingModel& m_model;
    account::Account& m_account;
    Actions m_actions;
    int m_modelObserver = 0;
    int m_accountObserver = 0;
    ProgressHeader* m_header;
    QWidget* m_headerHolder;
    QHBoxLayout* m_page;
    Footer* m_footer;
    QScrollArea* m_scroll;
    QWidget* m_body; // the header and the page, at their designed size
    MeterVisual* m_meter = nullptr;                  // on the microphone page
    DictateVisual* m_dictate = nullptr;              // on the dictate page
    LearnPointVisual* m_learn = nullptr;             // on the learn page
    PasteLineDemo* m_demo = nullptr;                 // in the learn page's column
    ui::Reveal* m_demoReveal = nullptr;              // the demo's, owned by it
    ui::Reveal* m_tipReveal = nullptr;               // the pointing tip's, owned by it
    ui::Reveal* m_taskReveal = nullptr;              // the dictate task row's, owned by it
    ui::Reveal* m_rateReveal = nullptr;              // the speed line's, owned by it
    ui::Reveal* m_deliveredReveal = nullptr;         // the try result line's, owned by it
    std::optional<LearnTask> m_shownTip;             // the tip the pointing page shows
    struct ShownPractice
    {
        bool task = false; // the task row, not the notice that accessibility is missing
        bool holdDone = false;
        bool rate = false;
    };
    std::optional<ShownPractice> m_shownDictate;     // what the dictate page showed last
    std::optional<TryResult> m_shownTry;             // the result the try page showed last
    std::optional<Step> m_shownStep;                 // the step of the page shown
    QPointer<QWidget> m_leavingPage;                 // the last page's picture, fading out
    // Whether the sign-in card on screen shows someone signed in; none on other steps.
    std::optional<bool> m_cardSignedIn;
    // The accessibility grant the step's switch showed last.
    std::optional<bool> m_shownAx;
    ui::Reveal* m_pageReveal = nullptr;              // the page's, owned by its column
    QPointer<TryHereTag> m_tryHere;                  // over the picture, while it invites a try
    std::unique_ptr<ui::HostedResultCard> m_tryCard; // on the result page
    QString m_shownSignature;
    QString m_shownLanguage; // of the page shown
};

} // namespace quillon::onboarding
