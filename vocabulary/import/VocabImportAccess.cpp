/*
 * Decides from a path's text and the links along it whether opening it would reach a guarded
 * folder. `needsAccess` walks the path one component at a time, replaces each link by its
 * destination and compares every step with the guarded roots. It never opens the file, and in
 * doubt (too many links) the answer is yes.
 */
#include "vocabulary/import/VocabImportAccess.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <climits>
#include <cstdlib>
#include <deque>
#include <unistd.h>

namespace quillon::VocabImport {

namespace {

constexpr int kMaxLinks = 32;

// The walk yields paths with links resolved, so the roots must have that form too: if /var links
// to /private/var, a home of /var/u has to become /private/var/u or nothing would match. A home
// that cannot be resolved is only tidied as text.
QString resolvedHome(const QString& home)
{
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(home).constData(), resolved))
        return QFile::decodeName(resolved);
    return QDir::cleanPath(home);
}

QStringList protectedRoots(const QString& home)
{
    QStringList roots{QStringLiteral("/Volumes"), QStringLiteral("/Network"),
                      QStringLiteral("/net")};
    for (const char* folder : {"Documents", "Desktop", "Downloads", "Pictures", "Movies", "Music",
                               "Library/Mobile Documents", "Library/CloudStorage",
                               "Library/Containers", "Library/Group Containers"})
        roots.append(home + u'/' + QLatin1String(folder));
    return roots;
}

// The added slash keeps the match to whole components: "/net" covers "/net/a" but not "/network".
bool isInside(const QString& path, const QStringList& roots)
{
    for (const QString& root : roots) {
        if (path == root || path.startsWith(root + u'/'))
            return true;
    }
    return false;
}

std::optional<QString> linkDestination(const QString& path)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    // `readlink` adds no terminator and cuts silently, so a result that fills the buffer may be
    // incomplete and is not used. A negative length is the normal case of a component that is no
    // link or does not exist.
    if (length < 0 || length >= ssize_t(sizeof buffer))
        return std::nullopt;
    return QFile::decodeName(QByteArray(buffer, length));
}

QStringList components(const QString& path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

} // namespace

bool needsAccess(const QString& path, const QString& home)
{
    const QStringList roots = protectedRoots(resolvedHome(home));
    const QStringList initial = components(path);
    std::deque<QString> queue(initial.begin(), initial.end());
    QStringList prefix;
    int followedLinks = 0;
    while (!queue.empty()) {
        const QString component = queue.front();
        queue.pop_front();
        if (component == QLatin1String("."))
            continue;
        // Applied to the resolved prefix, as the system does: with /a/link pointing to /x/y,
        // /a/link/../b leads to /x/b, not /a/b. At the root it has no effect.
        if (component == QLatin1String("..")) {
            if (!prefix.isEmpty())
                prefix.removeLast();
            continue;
        }
        const QString candidate = u'/' + (prefix + QStringList{component}).join(u'/');
        // Tested before `readlink`, so the walk stops at a guarded folder without touching it.
        if (isInside(candidate, roots))
            return true;
        if (const auto destination = linkDestination(candidate)) {
            // Ends link cycles: the 33rd link gives up and reports the path as guarded.
            if (++followedLinks > kMaxLinks)
                return true;
            // An absolute destination starts again from the root; a relative one continues from
            // the link's parent, which is what `prefix` holds here. Its parts go to the front of
            // the queue, ahead of the rest of the path.
            if (destination->startsWith(u'/'))
                prefix.clear();
            const QStringList parts = components(*destination);
            queue.insert(queue.begin(), parts.begin(), parts.end());
            continue;
        }
        prefix.append(component);
    }
    return false;
}

} // namespace quillon::VocabImport
