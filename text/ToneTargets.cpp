// The category decision: from the target's id and, for browsers, web applications and Lark,
// the address of the focused web page.

#include "text/ToneCategory.h"

#include "accessibility/AX.h"
#include "paste/Clipboard.h"
#include "services/Unscramble.h"
#include "text/ScrambledTextLists.h"

#include <QCoreApplication>

#include <algorithm>

namespace quillon {

namespace {

using namespace quillon::scrambled;

// The names in these three lists are compared whole and case-sensitively with the name of a
// Clipboard::ChatApp, so an entry takes effect only when it is spelled exactly as it is there.
const QStringList& personalChatNames()
{
    static const QStringList names = {"WhatsApp", "Discord", "Telegram",
                                      "Signal",   "LINE",    "KakaoTalk"};
    return names;
}

const QStringList& workChatNames()
{
    static const QStringList names = {"Slack", "Teams", "WeCom",      "DingTalk",
                                      "Zoom",  "Webex", "Mattermost", "Element"};
    return names;
}

const QStringList& emailChatNames()
{
    static const QStringList names = {"Spark"};
    return names;
}

const platform::ApplicationIdSet& personalApps()
{
    // A function-local static is built on the first call and kept, so the lists are unscrambled
    // once and the returned reference stays valid for the rest of the run.
    static const platform::ApplicationIdSet set(
        unscrambleStringSet(ToneCategory_personalApps),
        unscrambleStringSet(ToneCategory_personalApps_linux));
    return set;
}

const platform::ApplicationIdSet& emailApps()
{
    static const platform::ApplicationIdSet set(unscrambleStringSet(ToneCategory_emailApps),
                                                unscrambleStringSet(ToneCategory_emailApps_linux));
    return set;
}

const QStringList& emailHosts()
{
    static const QStringList hosts = unscrambleStrings(ToneCategory_emailHosts);
    return hosts;
}

const QStringList& personalHosts()
{
    static const QStringList hosts = unscrambleStrings(ToneCategory_personalHosts);
    return hosts;
}

const QStringList& larkHosts()
{
    static const QStringList hosts = unscrambleStrings(ToneCategory_larkHosts);
    return hosts;
}

const QStringList& workHosts()
{
    static const QStringList hosts = unscrambleStrings(ToneCategory_workHosts);
    return hosts;
}

// Compared as prefixes of a lower-cased path, so new entries must be lower case. The closing slash
// keeps "/base/" from matching "/baseline".
const QStringList& larkDocPaths()
{
    static const QStringList paths = {"/sheets/",    "/base/", "/slides/", "/minutes/",
                                      "/mindnotes/", "/file/", "/drive/",  "/bitable/"};
    return paths;
}

// False for an empty list; what counts as a match for one entry is left to hostMatches.
bool matchesAny(const QString& host, const QStringList& listed)
{
    return std::any_of(listed.cbegin(), listed.cend(),
                       [&host](const QString& entry) { return hostMatches(host, entry); });
}

// A chat application whose name is in none of the three name lists counts as other.
ToneCategory chatCategory(const QString& name)
{
    return ToneCategory::forChatApp(name).value_or(ToneCategory::other);
}

// JetBrains IDEs: "com.jetbrains.*" and, on Linux, the "jetbrains-*" desktop files and windows.
bool isJetBrains(const QString& bundleId)
{
    return bundleId.startsWith(QStringLiteral("com.jetbrains.")) ||
           bundleId.startsWith(QStringLiteral("jetbrains-"));
}

// forTarget asks this only after the chat, personal and email lists have failed to match, so those
// win over an agent match.
bool isAgentApplication(const QString& bundleId)
{
    if (Clipboard::agentApps().contains(bundleId) || isJetBrains(bundleId) ||
        Clipboard::terminalApps().contains(bundleId) || Clipboard::ideApps().contains(bundleId))
        return true;
    // The ChatGPT applications, but not an OpenAI browser: its page decides.
    return bundleId.toLower().startsWith(QStringLiteral("com.openai.")) &&
           !Clipboard::browsers().contains(bundleId);
}

// The first matching rule decides, so the order is part of the result: mail hosts, web documents,
// chat hosts, personal hosts, Lark, work hosts, then AI applications. A host found in two lists
// gets the category of the earlier one.
ToneCategory forWebPage(const QUrl& address)
{
    const QString host = address.host().toLower();
    const QString path = address.path();
    if (matchesAny(host, emailHosts()))
        return ToneCategory::email;
    // Placed before the chat, Lark and work lists so that a document page is other even when its
    // host also appears in one of them. A mail host has already returned by now.
    if (Clipboard::isWebDocument(host, path))
        return ToneCategory::other;
    for (const Clipboard::ChatApp& app : Clipboard::chatApps()) {
        if (!matchesAny(host, app.hosts))
            continue;
        // A Slack canvas is a document, not the chat.
        if (app.name == u"Slack" && path.toLower().startsWith(QStringLiteral("/docs/")))
            return ToneCategory::other;
        // The first application with a matching host ends the search, even when its name has no
        // category and the answer is other.
        return chatCategory(app.name);
    }
    if (matchesAny(host, personalHosts()))
        return ToneCategory::personal;
    // One host serves both chat and documents, so the path decides: "/Sheets/abc" is lower-cased,
    // starts with "/sheets/" and gives other, while a path with none of the prefixes gives work.
    if (matchesAny(host, larkHosts())) {
        const QString lowerPath = path.toLower();
        const bool document = std::any_of(
            larkDocPaths().cbegin(), larkDocPaths().cend(),
            [&lowerPath](const QString& prefix) { return lowerPath.startsWith(prefix); });
        return document ? ToneCategory::other : ToneCategory::work;
    }
    if (matchesAny(host, workHosts()))
        return ToneCategory::work;
    for (const Clipboard::AIApp& app : Clipboard::aiApps()) {
        if (matchesAny(host, app.hosts))
            return ToneCategory::agent;
    }
    return ToneCategory::other;
}

// Names the applications for which forTarget looks at the address. The two must stay in step: a
// group that forTarget judges by its page but that is absent here would reach it without an
// address.
bool readsWebAddress(const QString& bundleId)
{
    return Clipboard::browsers().contains(bundleId) || isWebAppBundle(bundleId) ||
           Clipboard::larkApps().contains(bundleId);
}

// The application that owns the focused element when it is another one than the front
// application (a launcher's floating panel); none when the element is this program's own.
std::optional<platform::RunningApplication> focusedTarget(const platform::RunningApplication& front,
                                                          qint64 ownPid)
{
    // Without the accessibility permission the focused element is not queried, and the front
    // application stands in for it.
    if (!AX::isProcessTrusted())
        return front;
    const std::optional<AX::AXElement> focused = AX::systemFocusedElement();
    if (!focused)
        return front;
    // An unreadable process id becomes 0, which is caught by the "pid < 1" test below and falls
    // back to the front application.
    const qint64 pid = AX::pidOf(*focused).value_or(0);
    if (pid == ownPid)
        return std::nullopt;
    if (pid < 1 || pid == front.pid)
        return front;
    // The element gives only a process id; the bundle id needed for the category comes from the
    // list of running applications. A process that is not in that list falls back to the front
    // application.
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.pid == pid)
            return app;
    }
    return front;
}

} // namespace

// Returns none for an unlisted name, so a caller can tell "not listed" from a real category;
// chatCategory turns that none into other.
std::optional<ToneCategory> ToneCategory::forChatApp(const QString& name)
{
    if (personalChatNames().contains(name))
        return personal;
    if (workChatNames().contains(name))
        return work;
    if (emailChatNames().contains(name))
        return email;
    return std::nullopt;
}

// Tests run from the most specific to the most general, and the first match returns. The address
// matters only for Lark, browsers and web applications; for the rest it may be none without
// changing the result.
ToneCategory ToneCategory::forTarget(const QString& bundleId, const std::optional<QUrl>& webAddress)
{
    for (const Clipboard::ChatApp& app : Clipboard::chatApps()) {
        if (app.bundleIDs.contains(bundleId))
            return chatCategory(app.name);
    }
    if (personalApps().contains(bundleId))
        return personal;
    if (emailApps().contains(bundleId))
        return email;
    if (isAgentApplication(bundleId))
        return agent;
    if (Clipboard::larkApps().contains(bundleId)) {
        // An https page is a Lark document open in the application; the chat pane is local.
        const bool document = webAddress && webAddress->scheme() == u"https";
        // With no address, or one with another scheme, the Lark application counts as its chat, so
        // a failed address lookup gives work.
        return document ? other : work;
    }
    if (!Clipboard::browsers().contains(bundleId) && !isWebAppBundle(bundleId))
        return other;
    if (!webAddress || webAddress->host().isEmpty())
        return other;
    return forWebPage(*webAddress);
}

// None means there is nothing to categorise: no front application, or the focus is in this
// program. A target that exists but has no bundle id is other instead.
std::optional<ToneCategory>
ToneCategory::forFocusedTarget(const std::optional<platform::RunningApplication>& front)
{
    const qint64 ownPid = QCoreApplication::applicationPid();
    if (!front || front->pid == ownPid)
        return std::nullopt;
    const auto target = focusedTarget(*front, ownPid);
    if (!target)
        return std::nullopt;
    if (target->bundleId.isEmpty())
        return other;
    std::optional<QUrl> webAddress;
    // The page address is requested only where it can change the category, which spares the
    // accessibility query for other applications.
    if (readsWebAddress(target->bundleId))
        webAddress = AX::focusedWebAreaURL();
    return forTarget(target->bundleId, webAddress);
}

const QString& ToneTarget::claudeDesktop()
{
    // value(0) yields an empty string instead of an out-of-range access if the list has no
    // entries.
    static const QString id = unscrambleStrings(ToneTarget_claudeDesktop).value(0);
    return id;
}

} // namespace quillon
