#pragma once
// The pointing page's demo of what the last pointing action becomes in a result, three ways,
// one per tab: the action line an AI agent is given, the line pasted into a chat and pasted into
// a document, the screenshot drawn as a small picture. The box keeps the size of its largest
// content over every tab and every action it may show, so switching tabs or actions never moves
// the page; only the shown content changes.

#include "onboarding/OnboardingModel.h"

#include <QWidget>

#include <array>
#include <optional>

class QStackedLayout;

namespace quillon::onboarding {

enum class DemoTab { ai = 0, chat = 1, doc = 2 };
inline constexpr std::array<DemoTab, 3> kDemoTabs{DemoTab::ai, DemoTab::chat, DemoTab::doc};

class PasteLineDemo : public QWidget
{
public:
    // Set by the onboarding preview: the tab demos start on; none starts on the AI tab.
    static std::optional<DemoTab>& startingTab();

    PasteLineDemo(const LearnSeen& seen, int width, QWidget* parent = nullptr);

    DemoTab tab() const { return m_tab; }
    void setTab(DemoTab tab);
    const LearnSeen& seen() const { return m_seen; }
    void setSeen(const LearnSeen& seen);
    // The shown content of a tab.
    QWidget* content(DemoTab tab) const;

private:
    QWidget* buildContent(DemoTab tab, const LearnSeen& seen) const;
    int largestContentHeight() const;

    LearnSeen m_seen;
    DemoTab m_tab;
    int m_innerWidth;
    QStackedLayout* m_box;
    QStackedLayout* m_notes;
    QList<QWidget*> m_tabButtons;
};

} // namespace quillon::onboarding
