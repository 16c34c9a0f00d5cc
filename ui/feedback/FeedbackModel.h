#pragma once
// The feedback form's state, without widgets: what the user typed, the attach switch, where the
// send stands, and the newest session offered for attaching, found once when the form opens.
// Main thread only. A send holds the model until it ends, even once the window is gone.

#include "support/Feedback.h"

#include <QObject>

#include <memory>

namespace quillon::ui {

class FeedbackModel : public QObject, public std::enable_shared_from_this<FeedbackModel>
{
    Q_OBJECT

public:
    enum class Phase { editing, sending, sent, failed };
    static constexpr double kCopiedSeconds = 1.5;

    static std::shared_ptr<FeedbackModel> make();

    // The text as typed; sending trims it.
    QString message;
    QString contact;
    bool attach = false;

    Phase phase() const { return m_phase; }
    bool copied() const { return m_copied; }
    const std::optional<support::NewestSession>& latest() const { return m_latest; }

    void setMessage(const QString& text);
    void setContact(const QString& text);
    void setAttach(bool on);

    // A message with more than white space, and no send running.
    bool canSend() const;
    void send();
    // The report on the clipboard; "copied" for 1.5 s.
    void copyDiagnostics();

signals:
    void changed();

private:
    FeedbackModel() = default;
    void setPhase(Phase phase);
    void setCopied(bool copied);

    Phase m_phase = Phase::editing;
    bool m_copied = false;
    std::optional<support::NewestSession> m_latest;
};

} // namespace quillon::ui
