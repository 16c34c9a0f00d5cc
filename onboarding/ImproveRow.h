#pragma once
// The contribution opt-in row of the onboarding: a small switch beside a sentence that ends in a
// link. The switch is on only after the account's explicit yes, whatever the server's default;
// changing it stores the user's choice with the source "row" and tells every page showing the
// consent. The link opens the details in a popover and never the browser. While the server's
// default is on and the user has not chosen, seeing the row records the notice as seen (kind
// "row").

#include "onboarding/OnboardingBlocks.h"
#include "ui/settings/ImproveSentence.h"

#include <QWidget>

#include <memory>

namespace quillon::ui {
class InkToggle;
class NoticeSightWatch;
class Popover;
class Prefs;
} // namespace quillon::ui

namespace quillon::onboarding {

class OnboardingModel;

using ui::improveSentence;
using ui::kImproveDetailsAddress;
using ui::unbreakableLinkText;

class ImproveRow : public QWidget
{
public:
    static constexpr int kSpacing = 10;
    static constexpr QSize kDetailsSize = ui::kImproveDetailsSize;

    ImproveRow(OnboardingModel& model, ui::Prefs& prefs, QWidget* parent = nullptr);
    ~ImproveRow() override;

    ui::InkToggle* toggle() const { return m_toggle; }
    QLabel* sentence() const { return m_sentence; }
    // The details popover while it is open, else null.
    ui::Popover* details() const;
    // What a click on any link of the sentence does.
    void openDetails();

protected:
    // Space on the sentence's focused link opens the details, as Return does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeChoice(bool share);

    OnboardingModel& m_model;
    ui::Prefs& m_prefs;
    ui::InkToggle* m_toggle;
    InkLabel* m_sentence;
    ui::NoticeSightWatch* m_watch;
    std::unique_ptr<ui::Popover> m_details;
};

} // namespace quillon::onboarding
