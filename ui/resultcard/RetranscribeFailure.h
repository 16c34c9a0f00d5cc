#pragma once
// Why a retranscription did not run or did not finish; its text is the interface text the card
// shows under its titles.

#include "core/Result.h"

#include <QString>

namespace quillon::ui {

class RetranscribeFailure
{
public:
    enum class Kind {
        // The recogniser produced no segments and reported why (the detail).
        transcribe,
        // A file the run needs is missing or unreadable.
        missing,
        // The stored event lines, the recorded events and the screenshots do not line up.
        mismatch,
        // The run passed its time limit, or was superseded before it wrote anything.
        timeout,
        // A run of the same folder is in progress.
        busy,
        // A backup or a write of the run failed; the detail says which and why.
        file,
    };

    explicit RetranscribeFailure(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    // The localised description; a file failure's is its detail.
    QString description() const;

private:
    Kind m_kind;
    QString m_detail;
};

template<typename T> using Retranscribed = Result<T, RetranscribeFailure>;

} // namespace quillon::ui
