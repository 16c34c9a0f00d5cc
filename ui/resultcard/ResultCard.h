#pragma once
// The result card: the result of one dictation as editable units below a header with the undo
// (revert) or retranscribe button and a close button. Edits, deletions and drags change the card's
// ResultDraft, which saves them to "session.md" and puts them on the pasteboard again.
//
// Hosts (the pill's result-card panel, still renders of diagnostic commands) build a card through
// makeResultCard and keep it as a HostedResultCard; they put its widget into an EditablePanel
// (ui/resultcard/EditablePanel.h) the size of the widget. The card asks the panel for the keyboard focus
// only when the user starts editing a paragraph. Main thread only.

#include "ui/resultcard/ResultDraft.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillon::ui {

// What a host gives the card.
struct ResultCardHost
{
    // The close button, and Escape while no paragraph is being edited.
    std::function<void()> close = [] {};
    // The card's size, its padding for the shadow included, whenever it changes.
    std::function<void(QSize)> resized = [](QSize) {};
    // A retranscription of the card's session finished with this new result: the pill shows the
    // card again, built from it.
    std::function<void(const QString& text)> retranscribed = [](const QString&) {};
};

struct ResultCardOptions
{
    // False for a still render: drawn at once at full size, no scrolling, no hover or drags, no
    // retranscribe button.
    bool interactive = true;
    // The tallest the rows area grows before it scrolls.
    double maxBodyHeight = 460;
    // A result without units: no card for a host that shows results, or a card without rows
    // for a render of whatever a session folder holds.
    enum class WhenEmpty { noCard, emptyCard };
    WhenEmpty whenEmpty = WhenEmpty::noCard;
};

// What a host keeps of an open card.
class HostedResultCard
{
public:
    virtual ~HostedResultCard() = default;
    // The card's widget; the host puts it into its panel and owns it from then on.
    virtual QWidget* widget() = 0;
    virtual ResultDraft& draft() = 0;
    // Whether the user has acted on the card: a host closes an untouched card on its own only.
    bool touched() { return draft().touched(); }
    // Closing the card: a change still waiting for its save is saved at once.
    void flushSave() { draft().flushSave(); }
};

// Builds the card for a session's result text (the text of its "session.md"); nothing when the
// result has no units to show, unless the options ask for the empty card.
using ResultCardFactory = std::function<std::unique_ptr<HostedResultCard>(
    const QString& text, const QString& sessionFolder, ResultCardHost host)>;

std::unique_ptr<HostedResultCard> makeResultCard(const QString& text, const QString& sessionFolder,
                                                 ResultCardHost host,
                                                 ResultCardOptions options = {});

} // namespace quillon::ui
