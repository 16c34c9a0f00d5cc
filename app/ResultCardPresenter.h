#pragma once
// Shows the result card beside the pill: one card at a time, in a panel of its own just above the
// pill's window, closed (a pending save flushed first) by its close button, by a click anywhere
// outside it, or when the pill asks. Main thread only.

#include "ui/EditablePanel.h"
#include "ui/ResultCard.h"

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
        // The card closed itself (its close button, Escape, a click outside).
        std::function<void()> closed = [] {};
        // A retranscription gave the session a new result: the card is shown again with it.
        std::function<void(const QString& text, const QString& folder)> retranscribed =
            [](const QString&, const QString&) {};
    };

    static constexpr int kGapAbovePill = 8;

    explicit ResultCardPresenter(Hooks hooks);
    ~ResultCardPresenter();

    // Replaces an open card by one for this result; shows nothing when the result is empty.
    void show(const QString& text, const QString& sessionFolder);
    void close();
    const std::optional<QString>& session() const { return m_session; }
    ui::HostedResultCard* card() const { return m_card.get(); }
    ui::EditablePanel* panel() const { return m_panel.get(); }

private:
    void place();
    void watchClicksOutside();

    Hooks m_hooks;
    std::unique_ptr<ui::HostedResultCard> m_card;
    std::unique_ptr<ui::EditablePanel> m_panel;
    std::optional<QString> m_session;
    std::optional<int> m_pointerMonitor;
    // Cards fading out, kept until they are hidden.
    std::vector<std::unique_ptr<ui::EditablePanel>> m_closing;
};

} // namespace quillon::app
