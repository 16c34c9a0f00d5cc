/*
 * Picks the spoken lines out of a pasted text and decides whether the model may be asked about
 * corrections. The two halves are independent; the asking half keeps a process-wide pause time
 * that pauseAskingUntil() sets and canAskModel() checks first.
 */
#include "learning/SpokenParagraphs.h"

#include "core/Text.h"
#include "platform/Defaults.h"
#include "services/AccountLink.h"
#include "services/CloudGate.h"
#include "services/FeatureSwitches.h"
#include "services/SessionStore.h"
#include "text/PolishChecks.h"

#include <mutex>

namespace quillon {

namespace {

// Guards g_askPausedUntil, whose initial minimum value means no pause.
std::mutex g_askLock;
WallTime g_askPausedUntil = WallTime::min();

bool isSpokenLine(const QString& line)
{
    return text::graphemeCount(line) >= 2 && !line.startsWith(QStringLiteral("> ")) &&
           !line.startsWith(QStringLiteral("- "));
}

bool signedIn()
{
    const AccountLink* account = AccountLink::installed();
    return account && account->readToken && account->readToken().state == StoredToken::State::found;
}

} // namespace

QStringList CorrectionRules::speechParagraphs(const QString& text)
{
    QStringList spoken;
    for (const QString& paragraph : text.split(QStringLiteral("\n\n"))) {
        // The footer's paragraph names the guide; it is ours, not spoken.
        if (paragraph.contains(guideLink()) || paragraph.contains(localGuidePath()))
            continue;
        for (QString line : paragraph.split(u'\n')) {
            // Cleaning comes before the line test: a no-break space or a leading zero-width
            // character would otherwise hide a "> " or "- " marker.
            line.replace(QChar(0x00A0), u' ');
            line = text::trimSpacesAndTabs(text::stripZeroWidth(line));
            if (isSpokenLine(line))
                spoken.append(line);
        }
    }
    return spoken;
}

bool CorrectionRules::canAskModel()
{
    {
        // The inner block releases the lock before the override, settings and account are
        // consulted.
        std::lock_guard lock(g_askLock);
        if (currentClock().wallTime() < g_askPausedUntil)
            return false;
    }
    if (const auto* decided = ScopedOverride<CanAskModelOverride>::active())
        return decided->value;
    const QString mode = platform::settings()
                             ->string(QStringLiteral("transcriptionMode"))
                             .value_or(QStringLiteral("cloud"));
    // Outside cloud mode, asking still needs the polisher to be enabled.
    if (mode != u"cloud" && !TranscriptPolisher::isEnabled())
        return false;
    if (CloudGate::current() != CloudGate::Block::none)
        return false;
    return !featureAccountEnabled() || signedIn();
}

void CorrectionRules::pauseAskingUntil(WallTime until)
{
    std::lock_guard lock(g_askLock);
    // The new time replaces the old one, so an earlier value shortens a running pause.
    g_askPausedUntil = until;
}

WallTime CorrectionRules::askPausedUntil()
{
    std::lock_guard lock(g_askLock);
    return g_askPausedUntil;
}

} // namespace quillon
