#pragma once
// The editable result of one session: its "session.md" split into speech and action units that
// the result card shows, edits, deletes and reorders. It renders the units back into the same
// Markdown, saves them 0.4 s after the last change (keeping the file as it was before the first
// saved change in "session.orig.md") and then puts the edited result on the pasteboard again, as
// a fresh result would be. Main thread only; it reads no file itself: the host passes the text.

#include "core/Timer.h"
#include "paste/ClipContents.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

class ResultDraft : public QObject
{
    Q_OBJECT

public:
    enum class Kind { speech, action };

    struct Unit
    {
        QUuid id;
        Kind kind = Kind::speech;
        // Speech: the paragraph's lines joined by "\n". Action: the whole source line, marker
        // included, written back unchanged.
        QString text;
        // The screenshot an action line names.
        std::optional<QString> image;
        // An action line's display text; empty for speech.
        QString caption;
        bool operator==(const Unit&) const = default;
    };

    // Where a saved result goes on the pasteboard; the shared paste controller unless a host or
    // a test gives another.
    using PasteboardSink = std::function<void(const Clipboard::Contents&)>;
    static PasteboardSink sharedPasteController();

    static constexpr Seconds kSaveDelay{0.4};

    ResultDraft(const QString& markdown, QString sessionFolder,
                PasteboardSink pasteboard = sharedPasteController());
    ~ResultDraft() override;

    const std::vector<Unit>& units() const { return m_units; }
    // An assignment equal to the current units changes nothing; any other schedules the save.
    void setUnits(std::vector<Unit> units);
    bool touched() const { return m_touched; }
    // The card's own actions (editing, dragging, retranscribing) count as touching too.
    void markTouched();

    const QString& folder() const { return m_folder; }
    // The units as parsed, with the ids they keep through edits and moves.
    const std::vector<Unit>& original() const { return m_original; }
    const QStringList& footer() const { return m_footer; }

    struct EditedPair
    {
        QString before; // the speech unit's text as first parsed
        QString after;  // its text now
        bool operator==(const EditedPair&) const = default;
    };
    // Every speech unit of the first version, in its order, whose unit of the same id now reads
    // differently; a deleted unit is no edit of its text.
    std::vector<EditedPair> editedPairs() const;

    // The text to save: the units, then the footer blocks, switched to the long footer naming the
    // video once no unit has a screenshot.
    QString markdown() const;

    void deleteUnit(const QUuid& id);
    // Moves unit a to the place of unit b: after b when it came before it, else before it.
    void moveUnit(const QUuid& a, const QUuid& b);

    // Restarts the quiet period after which the draft saves.
    void scheduleSave();
    bool savePending() const { return m_saveWork.isActive(); }
    // Saves now. Hosts closing the card call flushSave, which saves only when a save is pending.
    void save();
    void flushSave();
    // Puts a result of this session on the pasteboard, after the refreshes before it.
    void putOnPasteboard(const QString& text) { refreshPasteboard(text); }

signals:
    void unitsChanged();
    void touchedChanged();
    // "session.md" was written with the units.
    void saved();

private:
    struct PasteboardRefresh;

    void parse(const QString& markdown);
    void refreshPasteboard(const QString& text);

    std::vector<Unit> m_units;
    bool m_touched = false;
    const QString m_folder;
    std::vector<Unit> m_original;
    QStringList m_footer;
    Timer m_saveWork;
    // The latest pasteboard refresh; each waits for the one before, so they land in save order.
    std::shared_ptr<PasteboardRefresh> m_copyTask;
    PasteboardSink m_pasteboard;
};

} // namespace quillon
