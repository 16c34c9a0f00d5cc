#include "accessibility/ElementFacts.h"

#include "accessibility/TextAtPoint.h"
#include "accessibility/Windows.h"
#include "platform/Process.h"
#include "services/L.h"

#include <QRegularExpression>
#include <QSet>

namespace quillon::AX {

namespace {

constexpr int kLabelLimit = 60;
constexpr int kShortWord = 25;
constexpr int kAncestorLimit = 12;
constexpr double kFocusSlack = 4;
constexpr double kApplicationTimeout = 0.3;

const QSet<QString>& valueSkippingRoles()
{
    static const QSet<QString> roles = {
        "AXWebArea",     "AXScrollArea", "AXWindow", "AXGroup",   "AXSplitGroup", "AXLayoutArea",
        "AXApplication", "AXUnknown",    "AXList",   "AXOutline", "AXTable",      "AXBrowser"};
    return roles;
}

QString roleOf(const AXElement& element)
{
    return stringAttribute(element, QStringLiteral("AXRole")).value_or(QString());
}

// Password and other protected fields: nothing of them is read.
bool isProtected(const AXElement& element)
{
    if (stringAttribute(element, QStringLiteral("AXSubrole")) ==
        QStringLiteral("AXSecureTextField"))
        return true;
    return boolAttribute(element, protectedContentAttribute()).value_or(false);
}

std::optional<QString> acceptedLabel(const QString& raw)
{
    static const QRegularExpression lineEnds(
        QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines = raw.split(lineEnds, Qt::SkipEmptyParts);
    const QString text = lines.join(QLatin1Char(' ')).trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')) ||
        text.startsWith(QLatin1String("data:")) || text.startsWith(QLatin1String("blob:")) ||
        text.contains(QLatin1String("://")))
        return std::nullopt;
    if (!text.contains(QLatin1Char(' ')) && text.size() >= kShortWord) {
        static const QRegularExpression addressLike(QStringLiteral("[/=&?%]"));
        if (text.contains(addressLike))
            return std::nullopt;
    }
    if (text.size() <= kLabelLimit)
        return text;
    return text.left(kLabelLimit) + QStringLiteral("…");
}

std::optional<QRectF> windowFrameOf(const AXElement& element)
{
    if (roleOf(element) == QStringLiteral("AXWindow"))
        return frame(element);
    if (const auto window = elementAttribute(element, QStringLiteral("AXWindow")))
        return frame(*window);
    return std::nullopt;
}

} // namespace

const QSet<QString>& clickableRoles()
{
    static const QSet<QString> roles = {
        "AXButton",      "AXLink",        "AXMenuItem",   "AXMenuBarItem", "AXCheckBox",
        "AXRadioButton", "AXPopUpButton", "AXMenuButton", "AXTab",         "AXDisclosureTriangle",
        "AXCell",        "AXRow"};
    return roles;
}

std::optional<AXElement> elementAtPoint(QPointF point)
{
    const qint64 ownPid = platform::process::currentPid();
    const std::vector<Windows::Info> windows = Windows::list();
    std::vector<AXElement> candidates;
    if (const std::optional<Windows::Info> window = Windows::windowAt(windows, point)) {
        AXElement application = api().application(window->pid);
        application.setMessagingTimeout(kApplicationTimeout);
        candidates.push_back(application);
    }
    candidates.push_back(systemWide());
    for (const AXElement& candidate : candidates) {
        const auto found = api().elementAtPosition(candidate, point);
        if (!found.ok() || found.value.isNull())
            continue;
        const auto pid = api().pid(found.value);
        if (!pid.ok() || pid.value != ownPid)
            return found.value;
        if (Windows::acceptsOwnElement(windows, point, ownPid, windowFrameOf(found.value)))
            return found.value;
    }
    return std::nullopt;
}

std::optional<QString> labelText(const AXElement& element, const QString& role)
{
    QStringList names = {QStringLiteral("AXTitle"), QStringLiteral("AXDescription")};
    if (role != QStringLiteral("AXTextArea") && !valueSkippingRoles().contains(role))
        names.append(QStringLiteral("AXValue"));
    names.append(QStringLiteral("AXHelp"));
    for (const QString& name : names) {
        const std::optional<QString> value = stringAttribute(element, name);
        if (!value || value->isEmpty())
            continue;
        if (std::optional<QString> label = acceptedLabel(*value))
            return label;
    }
    return std::nullopt;
}

std::optional<QString> elementLabel(QPointF point, double radius)
{
    if (!isProcessTrusted())
        return std::nullopt;
    const std::optional<AXElement> element = elementAtPoint(point);
    if (!element)
        return std::nullopt;
    const QString role = roleOf(*element);
    if (role == QStringLiteral("AXApplication") || role == QStringLiteral("AXWindow") ||
        isProtected(*element))
        return std::nullopt;
    AXElement subject = *element;
    QString subjectRole = role;
    std::optional<QString> label = labelText(*element, role);
    bool insideClickable = false;
    if (!clickableRoles().contains(role)) {
        if (const auto parent = elementAttribute(*element, QStringLiteral("AXParent"))) {
            const QString parentRole = roleOf(*parent);
            if (clickableRoles().contains(parentRole)) {
                insideClickable = true;
                subject = *parent;
                subjectRole = parentRole;
                if (std::optional<QString> parentLabel = labelText(*parent, parentRole))
                    label = parentLabel;
            }
        }
    }
    if (!insideClickable && isStructuralContainer(*element, role)) {
        const ElementOwner owner = pidOf(*element) == platform::process::currentPid()
                                       ? ElementOwner::ownProcess
                                       : ElementOwner::otherProcess;
        return textAtPoint(*element, owner, point, radius);
    }
    QString description =
        stringAttribute(subject, QStringLiteral("AXRoleDescription")).value_or(QString());
    const bool image = subjectRole == QStringLiteral("AXImage");
    if (image &&
        (description.isEmpty() || description.toLower().contains(QLatin1String("unlabeled"))))
        description = L(QStringLiteral("element.image"));
    if (label)
        return description + QStringLiteral("「") + *label + QStringLiteral("」");
    if (image)
        return description;
    return std::nullopt;
}

std::optional<QString> selectedText(QPointF point)
{
    if (!isProcessTrusted())
        return std::nullopt;
    std::vector<AXElement> candidates;
    if (std::optional<AXElement> element = elementAtPoint(point)) {
        candidates.push_back(*element);
        while (int(candidates.size()) < kAncestorLimit) {
            const auto parent = elementAttribute(candidates.back(), QStringLiteral("AXParent"));
            if (!parent || parent->isNull())
                break;
            candidates.push_back(*parent);
        }
    }
    if (const std::optional<AXElement> focused = systemFocusedElement()) {
        const std::optional<QRectF> box = frame(*focused);
        if (box &&
            box->adjusted(-kFocusSlack, -kFocusSlack, kFocusSlack, kFocusSlack).contains(point))
            candidates.push_back(*focused);
    }
    bool answered = false;
    for (const AXElement& candidate : candidates) {
        if (isProtected(candidate))
            continue;
        if (const std::optional<QString> text =
                stringAttribute(candidate, QStringLiteral("AXSelectedText"))) {
            if (!text->isEmpty())
                return text;
            answered = true;
        }
        const std::optional<AXValue> marker =
            attribute(candidate, attributeName("selectedTextMarkerRange"));
        if (!marker)
            continue;
        const platform::AXResult<AXValue> marked =
            api().copyParameterized(candidate, attributeName("stringForTextMarkerRange"), *marker);
        if (const std::optional<QString> text =
                marked.ok() ? stringValue(marked.value) : std::nullopt) {
            if (!text->isEmpty())
                return text;
            answered = true;
        }
    }
    return answered ? std::optional(QString()) : std::nullopt;
}

} // namespace quillon::AX
