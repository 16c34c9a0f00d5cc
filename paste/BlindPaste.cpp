/*
 * Provides lists of application identifiers and categories, and the test of an identifier against
 * such a list. Each list is put together on its first call and then shared, so callers get a
 * reference that stays valid while the program runs.
 */
#include "paste/BlindPaste.h"

#include "paste/ScrambledPasteLists.h"
#include "platform/ApplicationIds.h"
#include "services/Unscramble.h"

namespace quillon {

using namespace quillon::scrambled;

const QStringList& BlindPaste::files()
{
    // A static local is initialised once, even when several threads make the first call together.
    static const QStringList list =
        unscrambleStrings(BlindPaste_files) + unscrambleStrings(BlindPaste_files_linux);
    return list;
}

const QStringList& BlindPaste::canvas()
{
    static const QStringList list =
        unscrambleStrings(BlindPaste_canvas) + unscrambleStrings(BlindPaste_canvas_linux);
    return list;
}

const QStringList& BlindPaste::remote()
{
    static const QStringList list =
        unscrambleStrings(BlindPaste_remote) + unscrambleStrings(BlindPaste_remote_linux);
    return list;
}

const QStringList& BlindPaste::system()
{
    static const QStringList list =
        unscrambleStrings(BlindPaste_system) + unscrambleStrings(BlindPaste_system_linux);
    return list;
}

const QStringList& BlindPaste::notificationUI()
{
    static const QStringList list = unscrambleStrings(BlindPaste_notificationUI) +
                                    unscrambleStrings(BlindPaste_notificationUI_linux);
    return list;
}

const QStringList& BlindPaste::deniedCategories()
{
    static const QStringList list = unscrambleStrings(BlindPaste_deniedCategories);
    return list;
}

bool bundleIDMatches(const std::optional<QString>& bundleId, const QStringList& entries)
{
    if (!bundleId || bundleId->isEmpty())
        return false;
    // Every name Linux gives the application, as the lists' lookups compare it.
    for (const QString& name : platform::applicationNamesOf(*bundleId)) {
        // Only the identifier is lowered, so the entries must already be in lower case to match.
        const QString id = name.toLower();
        for (const QString& entry : entries) {
            // An entry ending in a dot covers all that starts with it. Without the dot,
            // "org.example.mail" matches itself and "org.example.mail.beta" but not
            // "org.example.mailer".
            if (entry.endsWith(u'.') ? id.startsWith(entry)
                                     : id == entry || id.startsWith(entry + u'.'))
                return true;
        }
    }
    return false;
}

} // namespace quillon
