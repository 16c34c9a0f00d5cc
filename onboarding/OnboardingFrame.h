#pragma once
// The frame around every onboarding page: the progress header with its five sections above, the
// footer with Back, Skip and the main button below.

#include "onboarding/OnboardingFlow.h"

#include <QWidget>

namespace quillon::onboarding {

class OnboardingButton;

class ProgressHeader : public QWidget
{
public:
    static constexpr int kSpacing = 8;
    static constexpr double kBarHeight = 3;
    static constexpr int kLabelGap = 7;

    explicit ProgressHeader(QWidget* parent = nullptr);
    void setSection(int section);
    int section() const { return m_section; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_section = 0;
};

class Footer : public QWidget
{
public:
    struct Actions
    {
        std::function<void()> back;
        std::function<void()> next;
        std::function<void()> finish;
    };
    Footer(Actions actions, QWidget* parent = nullptr);
    void show(const FooterButtons& buttons);

    OnboardingButton* backButton() const { return m_back; }
    OnboardingButton* skipButton() const { return m_skip; }
    OnboardingButton* mainButton() const { return m_main; }

private:
    Actions m_actions;
    FooterButtons::Main m_mainRole = FooterButtons::Main::start;
    OnboardingButton* m_back;
    OnboardingButton* m_skip;
    OnboardingButton* m_main;
};

} // namespace quillon::onboarding
