/*
 * Turns what is known about the front application into a paste format, and judges windows and
 * paste outcomes by plain values. readFocusKey asks accessibility where the focus is and returns a
 * key together with whether that answer is conclusive. formatFor takes such a key, the bundle id
 * and the configured targets and picks a format name without reading anything from the screen.
 * probeWindows and shouldRecordOutcome work on their arguments alone, and no state is kept between
 * calls.
 */
#include "paste/PasteTargeting.h"

#include "accessibility/AX.h"
#include "accessibility/ChatGPTMode.h"
#include "accessibility/EditorPane.h"
#include "accessibility/FocusProbe.h"
#include "core/Text.h"
#include "paste/ClipApps.h"
#include "paste/Clipboard.h"

#include <QRectF>
#include <QUrl>

namespace quillon {

namespace {

// An alpha of exactly 0.01 still counts as invisible, while a window side of exactly 40 is large
// enough.
constexpr double kLeastAlpha = 0.01;
constexpr double kLeastWindowSide = 40;

bool isWebTargetName(const QString& name)
{
    return name == Clipboard::kWeb || name == Clipboard::kWebText || name == Clipboard::kWebTry;
}

QString withoutWww(const QString& host)
{
    QString lower = text::rootLower(host);
    if (lower.startsWith(QLatin1String("www.")))
        lower.remove(0, 4);
    return lower;
}

} // namespace

FocusKeyRead readFocusKey(const QString& bundleId, qint64 pid)
{
    if (Clipboard::isChatGPTApp(bundleId)) {
        const std::optional<bool> work =
            AX::readChatGPTMode(pid, AX::kChatGPTQuickBudget, AX::kChatGPTQuickSeconds).work;
        if (!work)
            return {}; // undecided: not conclusive
        return {*work ? std::optional(FocusKey::kChatGPTWork) : std::nullopt, true, false};
    }
    if (Clipboard::browsers().contains(bundleId)) {
        const std::optional<QUrl> url = AX::focusedWebAreaURL();
        // A page without a host, such as a local file, has nothing to match targets against, so
        // the read stays inconclusive.
        if (!url || url->host().isEmpty())
            return {};
        const QString host = url->host().toLower();
        const QString key =
            Clipboard::isWebDocument(host, url->path()) ? FocusKey::kWebDocument : host;
        return {key, true, AX::focusIsTextRoleInFrontApp()};
    }
    if (Clipboard::ideApps().contains(bundleId)) {
        if (AX::focusedEditorPane() == AX::EditorPane::chatBox)
            return {FocusKey::kIdeChat, true, false};
        return {std::nullopt, true, false};
    }
    if (Clipboard::larkApps().contains(bundleId)) {
        const std::optional<QUrl> url = AX::focusedWebAreaURL();
        if (url && url->scheme() == QLatin1String("https"))
            return {FocusKey::kWebDocument, true, false};
        return {std::nullopt, true, false};
    }
    return {std::nullopt, true, false};
}

namespace Clipboard {

QString formatFor(const QString& bundleId, const std::optional<QString>& focusKey, bool rich,
                  const std::optional<QString>& category, const std::vector<PasteTarget>& targets)
{
    const bool browser = browsers().contains(bundleId);
    const bool ide = ideApps().contains(bundleId);
    std::optional<QString> matched;
    for (const PasteTarget& candidate : targets) {
        if (isWebTargetName(candidate.name)) {
            // The web target is a catch-all for browser pages whose key is neither an online
            // document nor a local host. It ends the search like any match, so on an ordinary site
            // a target with hosts of its own is chosen only if it stands earlier in the list. The
            // two other web names are skipped and can't be matched here.
            if (candidate.name == kWeb && browser && focusKey &&
                *focusKey != FocusKey::kWebDocument && !isLocalHost(*focusKey)) {
                matched = candidate.name;
                break;
            }
            continue;
        }
        const bool byHost =
            !candidate.hosts.isEmpty() && (browser || ide) && focusKey &&
            std::any_of(candidate.hosts.begin(), candidate.hosts.end(),
                        [&focusKey](const QString& host) { return hostMatches(*focusKey, host); });
        if (candidate.bundleIDs.contains(bundleId) || byHost) {
            matched = candidate.name;
            break;
        }
    }
    // Work mode forgets the match, so plain results get "agent" and rich ones go on to the checks
    // below.
    if (isChatGPTApp(bundleId) && focusKey == FocusKey::kChatGPTWork)
        matched.reset();
    if (!rich)
        return matched.value_or(QStringLiteral("agent"));
    // Rich applications and online documents are tested before the matched target, so a rich
    // result ignores the target's name there.
    if (richApps().contains(bundleId))
        return QStringLiteral("rich");
    if (focusKey == FocusKey::kWebDocument &&
        (browser || ide || isChatGPTApp(bundleId) || larkApps().contains(bundleId)))
        return QStringLiteral("rich");
    if (matched)
        return *matched;
    return isAgentTextApp(bundleId, category) ? QStringLiteral("agent") : QStringLiteral("rich");
}

} // namespace Clipboard

std::optional<qint64> probeWindows(const QVariantList& windows, qint64 ignoredPid)
{
    for (const QVariant& entry : windows) {
        const QVariantMap window = entry.toMap();
        bool layerRead = false;
        bool pidRead = false;
        const int layer = window.value(QStringLiteral("layer")).toInt(&layerRead);
        const qint64 pid = window.value(QStringLiteral("pid")).toLongLong(&pidRead);
        if (!layerRead || !pidRead || layer != 0 || pid == ignoredPid)
            continue;
        bool alphaRead = false;
        const double alpha = window.value(QStringLiteral("alpha")).toDouble(&alphaRead);
        // Alpha and bounds rule a window out only when they can be read; layer and pid must be
        // present.
        if (alphaRead && alpha <= kLeastAlpha)
            continue;
        const QVariantMap bounds = window.value(QStringLiteral("bounds")).toMap();
        bool widthRead = false;
        bool heightRead = false;
        const double width = bounds.value(QStringLiteral("Width")).toDouble(&widthRead);
        const double height = bounds.value(QStringLiteral("Height")).toDouble(&heightRead);
        if (widthRead && heightRead && (width < kLeastWindowSide || height < kLeastWindowSide))
            continue;
        return pid;
    }
    return std::nullopt;
}

bool shouldRecordOutcome(bool landed, const QString& hostAtPaste, const QString& hostNow,
                         double lastInputAt, double pasteAt)
{
    if (withoutWww(hostAtPaste) != withoutWww(hostNow))
        return false;
    // A failure is kept whatever the user typed, but a success needs the last input strictly
    // before the paste: input at 10.0 and a paste at 10.0 record nothing.
    return !landed || lastInputAt < pasteAt;
}

} // namespace quillon
