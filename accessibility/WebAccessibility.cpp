#include "accessibility/WebAccessibility.h"

#include "core/Clock.h"
#include "platform/Process.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>

#include <deque>

namespace quillon::AX {

namespace {

constexpr double kSwitchTimeout = 0.3;
constexpr double kFlagsTimeout = 1.0;
constexpr int kWebAreaSearchLimit = 300;
constexpr double kWebAreaSearchSeconds = 0.3;

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool chromiumBesideExecutable(const QString& executable)
{
    const QString folder = QFileInfo(executable).absolutePath();
    return isFile(folder + "/resources/app.asar") || isFile(folder + "/chrome_100_percent.pak");
}

} // namespace

bool isChromiumOrElectron(const std::optional<QString>& bundlePath)
{
    if (!bundlePath || bundlePath->isEmpty())
        return false;
    if (isFile(*bundlePath + "/Contents/Resources/app.asar"))
        return true;
    const QString frameworks = *bundlePath + "/Contents/Frameworks";
    const QStringList entries =
        QDir(frameworks).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String(".framework")) &&
            isFile(frameworks + "/" + entry + "/Resources/chrome_100_percent.pak"))
            return true;
    }
    return false;
}

bool isChromiumOrElectronPID(qint64 pid)
{
    if (pid < 1)
        return false;
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.pid == pid && isChromiumOrElectron(app.bundlePath))
            return true;
    }
    const std::optional<QString> executable = platform::process::executablePath(pid);
    return executable && chromiumBesideExecutable(*executable);
}

const QString& webAccessibilitySwitch()
{
    return attributeName("manualAccessibility");
}

const QString& fallbackSwitch()
{
    return attributeName("enhancedUserInterface");
}

WebAccessibilityTurnOn turnOnWebAccessibility(qint64 pid, bool allowFallback)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kSwitchTimeout);
    if (boolAttribute(application, webAccessibilitySwitch()) == true)
        return {};
    const AXError set = api().setAttribute(application, webAccessibilitySwitch(), true);
    if (set == AXError::success)
        return {.switchedOn = webAccessibilitySwitch()};
    if (set == AXError::invalidElement)
        return {.applicationGone = true};
    if (set != AXError::attributeUnsupported || !allowFallback || !isChromiumOrElectronPID(pid))
        return {};
    if (boolAttribute(application, fallbackSwitch()) == true)
        return {};
    if (hasWebArea(application))
        return {};
    api().setAttribute(application, fallbackSwitch(), true);
    return {.switchedOn = fallbackSwitch()};
}

bool hasWebArea(const AXElement& application)
{
    const double deadline = currentClock().uptime() + kWebAreaSearchSeconds;
    std::deque<AXElement> queue;
    for (const AXElement& window : elementsAttribute(application, "AXWindows"))
        queue.push_back(window);
    for (int visited = 0; !queue.empty() && visited < kWebAreaSearchLimit; ++visited) {
        if (currentClock().uptime() >= deadline)
            return false;
        const AXElement element = std::move(queue.front());
        queue.pop_front();
        if (stringAttribute(element, "AXRole") == u"AXWebArea")
            return true;
        for (const AXElement& child : elementsAttribute(element, "AXChildren"))
            queue.push_back(child);
    }
    return false;
}

WebAccessibilityFlags webAccessibilityFlags(qint64 pid)
{
    AXElement application = api().application(pid);
    application.setMessagingTimeout(kFlagsTimeout);
    WebAccessibilityFlags flags;
    flags.webAccessibility = boolAttribute(application, webAccessibilitySwitch());
    flags.fallback = boolAttribute(application, fallbackSwitch());
    return flags;
}

} // namespace quillon::AX
