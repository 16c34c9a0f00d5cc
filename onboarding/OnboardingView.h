#pragma once
// The whole content of the onboarding window: the progress header, the page of the current step
// (its column of texts and controls beside the framed illustration) and the footer. The frame
// follows every change of the model and the account; a page is rebuilt only when what it shows
// changed, so a poll that finds nothing new leaves its controls alone under the pointer.

#include "onboarding/LanguageStep.h"
#include "onboarding/OnboardingPages.h"
#include "onboarding/SignInStep.h"

#include <QWidget>

class QHBoxLayout;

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
    MeterVisual* meter() const { return m_meter; }
    DictateVisual* dictate() const { return m_dictate; }
    LearnPointVisual* learn() const { return m_learn; }
    PasteLineDemo* demo() const { return m_demo; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString pageSignature() const;
    void rebuildPage();
    QWidget* buildColumn();
    QWidget* buildVisual();
    QString talkKey() const;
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
    MeterVisual* m_meter = nullptr;                  // on the microphone page
    DictateVisual* m_dictate = nullptr;              // on the dictate page
    LearnPointVisual* m_learn = nullptr;             // on the learn page
    PasteLineDemo* m_demo = nullptr;                 // in the learn page's column
    std::unique_ptr<ui::HostedResultCard> m_tryCard; // on the result page
    QString m_shownSignature;
    QString m_shownLanguage; // of the page shown
};

} // namespace quillon::onboarding
