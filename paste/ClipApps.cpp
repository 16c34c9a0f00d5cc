/*
 * Sorts applications by identifier, so that a paste knows who gets plain agent text and whose
 * focus key is worth reading. Most answers come from fixed lists; isAgentTextApp falls back on the
 * declared category, which appCategory asks the workspace for and keeps in a mutex-guarded cache
 * shared by all callers.
 */
#include "paste/ClipApps.h"

#include "paste/BlindPaste.h"
#include "paste/Clipboard.h"
#include "platform/Workspace.h"

#include <QHash>

#include <mutex>

namespace quillon::Clipboard {

namespace {

const QString kChatGPTPrefix = QStringLiteral("com.openai.");
const QString kOwnPrefix = QStringLiteral("quillon.");

struct CategoryCache
{
    std::mutex lock;
    QHash<QString, std::optional<QString>> categories; // guarded by lock
};

CategoryCache& categoryCache()
{
    static CategoryCache cache;
    return cache;
}

} // namespace

bool isCodeEditor(const QString& bundleId)
{
    const QString id = bundleId.toLower();
    for (const QString& entry : codeEditors()) {
        // An entry "a.edit" takes "a.edit", "a.edit.beta" and "a.edit-beta" but not "a.editor":
        // the separator must follow.
        if (entry.endsWith(u'.')
                ? id.startsWith(entry)
                : id == entry || id.startsWith(entry + u'.') || id.startsWith(entry + u'-'))
            return true;
    }
    return false;
}

std::optional<QString> appCategory(const QString& bundleId)
{
    CategoryCache& cache = categoryCache();
    {
        std::lock_guard guard(cache.lock);
        // A stored nullopt is a hit too, so an application without a category or location is not
        // looked up again.
        if (const auto found = cache.categories.find(bundleId); found != cache.categories.end())
            return *found;
    }
    // The lock is not held during the workspace queries. Two threads may then look up the same
    // application, and the later insert replaces the earlier.
    const platform::Workspace& workspace = platform::workspace();
    const std::optional<QString> location = workspace.applicationLocation(bundleId);
    const std::optional<QString> category =
        location ? workspace.applicationCategory(*location) : std::nullopt;
    std::lock_guard guard(cache.lock);
    cache.categories.insert(bundleId, category);
    return category;
}

bool isChatGPTApp(const QString& bundleId)
{
    return bundleId.toLower().startsWith(kChatGPTPrefix) && !browsers().contains(bundleId);
}

bool isAgentTextApp(const QString& bundleId, const std::optional<QString>& category)
{
    if (bundleId.isEmpty() || bundleId.startsWith(kOwnPrefix) ||
        terminalApps().contains(bundleId) || ideApps().contains(bundleId) ||
        agentApps().contains(bundleId) || isCodeEditor(bundleId) || isChatGPTApp(bundleId) ||
        browsers().contains(bundleId) || isWebAppBundle(bundleId) ||
        larkApps().contains(bundleId) || bundleIDMatches(bundleId, BlindPaste::canvas()) ||
        bundleIDMatches(bundleId, BlindPaste::remote()))
        return true;
    // Reached only when no list matched; a category given by the caller spares the lookup and the
    // cache.
    const QString declared = category ? *category : appCategory(bundleId).value_or(QString());
    return declared == developerToolsCategory() ||
           BlindPaste::deniedCategories().contains(declared);
}

bool usesFocusKey(const QString& bundleId)
{
    return browsers().contains(bundleId) || ideApps().contains(bundleId) ||
           isChatGPTApp(bundleId) || larkApps().contains(bundleId);
}

} // namespace quillon::Clipboard
