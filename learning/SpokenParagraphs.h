#pragma once
// Around a paste the learner looks only at spoken words: the lines of a dictation result that are
// not the agent-guide footer, quotes or list lines; and whether it may ask the backend about
// unsure corrections right now.

#include "core/Clock.h"
#include "core/ScopedOverride.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::CorrectionRules {

// The lines of a pasted text that hold spoken words, in order.
QStringList speechParagraphs(const QString& text);

// Whether unsure correction pairs may go to the backend's learning endpoint now.
bool canAskModel();

// Test and diagnostic hook: while one lives, its value decides in place of the settings, the
// cloud gate and the sign-in token (a pause after a 429 still wins).
struct CanAskModelOverride
{
    bool value;

    explicit CanAskModelOverride(bool value)
        : value(value)
    {
    }
    CanAskModelOverride(const CanAskModelOverride&) = delete;
    CanAskModelOverride& operator=(const CanAskModelOverride&) = delete;

private:
    ScopedOverride<CanAskModelOverride> m_inPlace{*this};
};

} // namespace quillon::CorrectionRules

namespace quillon::CorrectionRules {

// The learning endpoint answered 429: asking waits until then (the learner sets now + 600 s).
void pauseAskingUntil(WallTime until);
WallTime askPausedUntil();

} // namespace quillon::CorrectionRules
