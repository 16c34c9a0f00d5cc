// The facts of an application that the focus decision weighs beside its focus: the toolkit it
// is built with, its declared category and who holds secure keyboard input.
#include "paste/FocusDecision.h"

#include "accessibility/FieldText.h"
#include "accessibility/FocusProbe.h"
#include "accessibility/WebAccessibility.h"
#include "platform/Process.h"

#include <algorithm>

namespace quillon {

namespace {

const QString kCategoryPrefix = QStringLiteral("public.app-category.");

// Matches from the start of the name, so "libQt6Core.so" also finds "libQt6Core.so.6". An entry
// with its directory in front would not match.
bool loads(const QStringList& libraries, const QStringList& prefixes)
{
    return std::any_of(libraries.cbegin(), libraries.cend(), [&](const QString& library) {
        return std::any_of(prefixes.cbegin(), prefixes.cend(),
                           [&](const QString& prefix) { return library.startsWith(prefix); });
    });
}

// A focused password field: the process that owns it keeps the typed keys to itself.
std::optional<qint64> securePasswordFieldOwner()
{
    const std::optional<AX::AXElement> focused = AX::focusedElement();
    if (!focused)
        return std::nullopt;
    // Any other focused element, like no focus at all, yields no owner.
    if (!AX::isSecureRole(AX::stringAttribute(*focused, "AXRole"),
                          AX::stringAttribute(*focused, "AXSubrole")))
        return std::nullopt;
    return AX::pidOf(*focused);
}

} // namespace

// The first match wins, so the order is part of the result: an application with both Qt and GTK
// loaded is "qt", and one with Java and GTK is "java". An empty list ends as "native".
QString FocusDecision::toolkitKind(bool chromiumOrElectron, const QStringList& libraries)
{
    if (chromiumOrElectron)
        return QStringLiteral("chromium");
    if (loads(libraries, {"libQt5Core.so", "libQt6Core.so", "libQt5Gui.so", "libQt6Gui.so"}))
        return QStringLiteral("qt");
    // Flutter's Linux embedder sits on GTK, so it is asked before GTK.
    if (loads(libraries, {"libflutter_linux_gtk.so"}))
        return QStringLiteral("flutter");
    if (loads(libraries, {"libjvm.so"}))
        return QStringLiteral("java");
    if (loads(libraries, {"libgtk-3.so", "libgtk-4.so", "libgtk-x11-2.0.so"}))
        return QStringLiteral("gtk");
    return QStringLiteral("native");
}

std::optional<FocusDecision::Kind>
FocusDecision::applicationKind(const platform::RunningApplication& app)
{
    platform::Workspace& workspace = platform::workspace();
    std::optional<QString> location;
    // The path the application gives is preferred; the lookup by identifier runs only without one.
    if (!app.bundlePath.isEmpty())
        location = app.bundlePath;
    else if (!app.bundleId.isEmpty())
        location = workspace.applicationLocation(app.bundleId);
    // Either a process or a location is enough to go on. With neither there is nothing to examine.
    if (app.pid < 1 && !location)
        return std::nullopt;
    const bool chromium =
        AX::isChromiumOrElectron(location) || AX::isChromiumOrElectronPID(app.pid);
    // Libraries that cannot be read count as none, so such an application is "native" unless it
    // was recognised as Chromium.
    const QStringList libraries =
        platform::process::mappedLibraries(app.pid).value_or(QStringList());
    return Kind{.kind = toolkitKind(chromium, libraries),
                .category = location ? workspace.applicationCategory(*location) : std::nullopt};
}

std::optional<QString> FocusDecision::categoryName(const std::optional<QString>& declaredCategory)
{
    if (!declaredCategory)
        return std::nullopt;
    // Works on a copy: "public.app-category.productivity" becomes "productivity", and a name
    // without the prefix stays as it is.
    return QString(*declaredCategory).remove(kCategoryPrefix);
}

// Decides from the given holder alone. A process number of 0 or less counts as missing; then an
// unnamed client still means "other", since it cannot be shown to be the front application.
QString FocusDecision::secureInputOwner(const platform::SecureInputHolder& holder, qint64 pid)
{
    if (holder.pid && *holder.pid > 0)
        return *holder.pid == pid ? QStringLiteral("front") : QStringLiteral("other");
    return holder.unnamedClient ? QStringLiteral("other") : QStringLiteral("none");
}

QString FocusDecision::secureInputOwner(qint64 pid)
{
    platform::SecureInputHolder holder = platform::secureInput().holder();
    // The focused field is asked only when the platform reports no holder at all. If that finds
    // nothing either, the answer is "none".
    if (!(holder.pid && *holder.pid > 0) && !holder.unnamedClient)
        holder.pid = securePasswordFieldOwner();
    return secureInputOwner(holder, pid);
}

} // namespace quillon
