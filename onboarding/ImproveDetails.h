#pragma once
// What contributing recordings means, in the popover of the contribution opt-in row: a title, a
// body, four items (what is sent, that it is asked first, how it stays private, how to change
// it) and the link to the privacy page on the web. Scrolling wraps the content in a vertical
// scroll area; without it the view takes its natural height.

#include <QWidget>

class QAbstractButton;

namespace quillon::onboarding {

class ImproveDetails : public QWidget
{
public:
    enum class Scroll { no, yes };
    static constexpr int kInset = 18;
    static constexpr int kSpacing = 12;

    explicit ImproveDetails(Scroll scroll, QWidget* parent = nullptr);
    QAbstractButton* policyLink() const { return m_policyLink; }

private:
    QWidget* buildContent();

    QAbstractButton* m_policyLink = nullptr;
};

} // namespace quillon::onboarding
