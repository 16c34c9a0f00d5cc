#pragma once
// Shows the result card beside the pill: one card at a time, in a panel of its own above the pill
// docked at the bottom or towards the middle of the screen beside a pill docked at a side, moved
// along when the pill moves. Closed (a pending save flushed first) by its close button, by a
// left or right click anywhere outside it, when the pill asks, or 5 s after the pointer left an
// unedited card. Each closed card whose speech the user changed hands those changes to the
// correction learner once. Main thread only.

#include "core/Timer.h"
#include "pill/PillDocking.h"
#include "ui/resultcard/EditablePanel.h"
#include "ui/resultcard/ResultCard.h"

#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace quillon::app {

class ResultCardPresenter
{
public:
    struct Hooks
    {
        ui::ResultCardFactory factory = [](const QString& text, const QString& folder,
                                           ui::ResultCardHost host) {
            return ui::makeResultCard(text, folder, std::move(host));
        };
        // The pill window's frame, to stand the card on; empty when the pill is not shown.
        std::function<QRect()> pillFrame = [] { return QRect(); };
        std::function<pill::PillDock()> pillDock = [] { return pill::PillDock::bottom; };
        // The card closed itself (its close button, Escape, a click outside).
        std::function<void()> closed = [] {};
        // A retranscription gave the session a new result: the card is shown again with it.
        std::function<void(const QString& text, const QString& folder)> retranscribed =
            [](const QString&, const QString&) {};
        // The correction learner's edit lesson (LearnerPort::learnFromEdit).
        std::function<void(const QString& before, const QString& after, const QStringList& chunks)>
            learnFromEdit = [](const QString&, const QString&, const QStringList&) {};
    };

    explicit ResultCardPresenter(Hooks hooks);
    ~ResultCardPresenter();

    // Replaces an open card by one for this result; shows nothing when the result is empty.
    void show(const QString& text, const QString& sessionFolder);
    // The learner hears of the card's edits after `learnAfter`; at once by default.
    void close(Seconds learnAfter = Seconds(0));
    const std::optional<QString>& session() const { return m_session; }
    ui::HostedResultCard* card() const { return m_card.get(); }
    ui::EditablePanel* panel() const { return m_panel.get(); }

private:
    void place();
    void watchClicksOutside();
    void learnFromEdits(const ResultDraft& draft, Seconds learnAfter);
    void tick();

    Hooks m_hooks;
    std::unique_ptr<ui::HostedResultCard> m_card;
    std::unique_ptr<ui::EditablePanel> m_panel;
    std::optional<QString> m_session;
    std::optional<int> m_pointerMonitor;
    Timer m_tick;
    pill::ResultCardLife m_life;
    // The pill's frame and dock at the last placement.
    QRect m_placedBeside;
    pill::PillDock m_placedDock = pill::PillDock::bottom;
    // Cards fading out, kept until they are hidden.
    std::vector<std::unique_ptr<ui::EditablePanel>> m_closing;
};

} // namespace quillon::app
