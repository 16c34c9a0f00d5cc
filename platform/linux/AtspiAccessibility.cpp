#include "platform/linux/AtspiAccessibility.h"

#include "core/Clock.h"
#include "core/SharedResult.h"
#include "core/WorkerExecutor.h"
#include "platform/Process.h"
#include "platform/Workspace.h"
#include "platform/linux/AtspiChildrenHearing.h"

#include <atspi/atspi-constants.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>

namespace quillon::platform {

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");
const QString kValue = QStringLiteral("org.a11y.atspi.Value");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kDocument = QStringLiteral("org.a11y.atspi.Document");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");
// The service of an application handle for a process that is not on the bus.
const QString kAbsentService = QStringLiteral(":none");

// The names the web-accessibility switch and the text replacement go by in the canonical tables.
const QString kWebAccessibilitySwitch = QStringLiteral("AXManualAccessibility");
const QString kTextReplacement = QStringLiteral("AXReplaceRangeWithText");
const QString kProtectedContent = QStringLiteral("AXProtectedContent");
const QString kEditableAncestor = QStringLiteral("AXEditableAncestor");
const QString kClassList = QStringLiteral("AXDOMClassList");
// The selection as an opaque marker, and the text such a marker stands for.
const QString kSelectionMarker = QStringLiteral("AXSelectedTextMarkerRange");
const QString kStringForMarker = QStringLiteral("AXStringForTextMarkerRange");

// The focus search looks at no more objects than this in one window, and gives up once this
// many applications did not answer in their time-out.
constexpr int kFocusSearchLimit = 2000;
constexpr int kUnansweringApplicationsLimit = 2;
constexpr int kEditableAncestorClimb = 40;
constexpr double kToolkitReadTimeout = 0.3;
// Chromium builds the tree of its pages only once an assistive client walks its windows; the
// walk that wakes it looks at no more objects than this, within this time.
constexpr int kWakeWalkLimit = 400;
constexpr double kWakeWalkTimeout = 1.0;

struct States
{
    quint64 bits = 0;
    bool has(AtspiStateType state) const { return bits & (quint64(1) << state); }
};

AXError errorOf(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::NoError:
        return AXError::success;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return AXError::cannotComplete;
    case QDBusError::UnknownObject:
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
        return AXError::invalidElement;
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownProperty:
    case QDBusError::InvalidArgs:
    case QDBusError::NotSupported:
        return AXError::attributeUnsupported;
    default:
        return AXError::failure;
    }
}

std::optional<AtspiRef> refFromArgument(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    if (service.isEmpty() || path.path() == kNullPath)
        return std::nullopt;
    return AtspiRef(service, path.path());
}

std::vector<AtspiRef> refsFromArgument(const QVariant& value)
{
    std::vector<AtspiRef> refs;
    if (!value.canConvert<QDBusArgument>())
        return refs;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        if (!service.isEmpty() && path.path() != kNullPath)
            refs.emplace_back(service, path.path());
    }
    argument.endArray();
    return refs;
}

AXElement elementOf(const AtspiRef& ref)
{
    return AXElement(std::make_shared<AtspiRef>(ref));
}

// The UTF-16 offset of a code-point offset into a text.
qint64 utf16Offset(const QString& text, qint64 codePoints)
{
    qint64 units = 0;
    for (qint64 seen = 0; units < text.size() && seen < codePoints; ++seen)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return units;
}

// A marker is the selection's UTF-16 start and end; callers only compare it or hand it back.
AXTextMarker markerOf(const AXRange& selection)
{
    return {QByteArray::number(selection.location) + ':' +
            QByteArray::number(selection.location + selection.length)};
}

std::optional<AXRange> rangeOfMarker(const AXTextMarker& marker)
{
    const QList<QByteArray> ends = marker.bytes.split(':');
    bool startOk = false;
    bool endOk = false;
    const qint64 start = ends.value(0).toLongLong(&startOk);
    const qint64 end = ends.value(1).toLongLong(&endOk);
    if (ends.size() != 2 || !startOk || !endOk || start < 0 || end < start)
        return std::nullopt;
    return AXRange{start, end - start};
}

QString landmarkSubrole(const QString& xmlRoles)
{
    static const QHash<QString, QString> subroles = {
        {"main", "AXLandmarkMain"},
        {"navigation", "AXLandmarkNavigation"},
        {"complementary", "AXLandmarkComplementary"},
        {"banner", "AXLandmarkBanner"},
        {"contentinfo", "AXLandmarkContentInfo"},
        {"search", "AXLandmarkSearch"},
        {"form", "AXLandmarkForm"},
        {"region", "AXLandmarkRegion"},
    };
    for (const QString& role : xmlRoles.split(' ', Qt::SkipEmptyParts)) {
        if (subroles.contains(role))
            return subroles.value(role);
    }
    return {};
}

// Linux has one session-wide accessibility switch that toolkits, Chromium among them, read: the
// bus launcher's "IsEnabled". It stands for every application's web-accessibility switch.
QDBusMessage desktopSwitchCall(const QString& method, QList<QVariant> arguments, double timeout)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", kProperties, method);
    message.setArguments(
        QList<QVariant>{QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")} +
        arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, int(timeout * 1000));
}

// The session switch's reads and writes wait at most this long for the bus launcher.
constexpr double kSwitchTimeout = 1.0;

AXResult<AXValue> readDesktopSwitch(double timeout)
{
    const QDBusMessage reply = desktopSwitchCall("Get", {}, timeout);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {errorOf(QDBusError(reply)), {}};
    if (reply.arguments().isEmpty())
        return {AXError::noValue, {}};
    return {AXError::success, reply.arguments().at(0).value<QDBusVariant>().variant().toBool()};
}

AXError setDesktopSwitch(bool on, double timeout)
{
    const QDBusMessage reply =
        desktopSwitchCall("Set", {QVariant::fromValue(QDBusVariant(on))}, timeout);
    return reply.type() == QDBusMessage::ReplyMessage ? AXError::success
                                                      : errorOf(QDBusError(reply));
}

} // namespace

bool AtspiRef::sameObject(const AXObjectRef& other) const
{
    const auto* atspi = dynamic_cast<const AtspiRef*>(&other);
    return atspi && atspi->service == service && atspi->path == path;
}

std::size_t AtspiRef::hash() const
{
    return qHash(service) ^ (qHash(path) << 1);
}

// One read: D-Bus calls that share the handle's time-out as a deadline, so a read that needs
// several calls still costs at most the time-out.
class AtspiAccessibility::Call
{
public:
    Call(QDBusConnection bus, double timeout)
        : m_bus(std::move(bus))
        , m_timeout(timeout)
        , m_deadline(currentClock().uptime() + timeout)
    {
    }

    double timeout() const { return m_timeout; }

    AXError error() const { return m_error; }
    bool failed() const { return m_error != AXError::success; }
    void fail(AXError error)
    {
        if (m_error == AXError::success)
            m_error = error;
    }

    std::optional<QList<QVariant>> method(const AtspiRef& ref, const QString& interface,
                                          const QString& name, const QList<QVariant>& args = {})
    {
        if (failed())
            return std::nullopt;
        const int remainingMs = int(std::ceil((m_deadline - currentClock().uptime()) * 1000));
        if (remainingMs <= 0) {
            fail(AXError::cannotComplete);
            return std::nullopt;
        }
        QDBusMessage message =
            QDBusMessage::createMethodCall(ref.service, ref.path, interface, name);
        message.setArguments(args);
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, remainingMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            fail(errorOf(QDBusError(reply)));
            return std::nullopt;
        }
        return reply.arguments();
    }

    std::optional<QVariant> property(const AtspiRef& ref, const QString& interface,
                                     const QString& name)
    {
        const auto reply = method(ref, kProperties, "Get", {interface, name});
        if (!reply || reply->isEmpty())
            return std::nullopt;
        return reply->at(0).value<QDBusVariant>().variant();
    }

    QDBusConnection& bus() { return m_bus; }

private:
    QDBusConnection m_bus;
    double m_timeout;
    double m_deadline;
    AXError m_error = AXError::success;
};

namespace {

using Call = AtspiAccessibility::Call;

std::optional<uint> roleOf(Call& call, const AtspiRef& ref)
{
    const auto reply = call.method(ref, kAccessible, "GetRole");
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->at(0).toUInt();
}

States statesOf(Call& call, const AtspiRef& ref)
{
    States states;
    const auto reply = call.method(ref, kAccessible, "GetState");
    if (!reply || reply->isEmpty())
        return states;
    const QDBusArgument argument = reply->at(0).value<QDBusArgument>();
    QList<uint> words;
    argument >> words;
    if (words.size() >= 2)
        states.bits = quint64(words[0]) | (quint64(words[1]) << 32);
    return states;
}

QStringList interfacesOf(Call& call, const AtspiRef& ref)
{
    const auto reply = call.method(ref, kAccessible, "GetInterfaces");
    return reply && !reply->isEmpty() ? reply->at(0).toStringList() : QStringList{};
}

QHash<QString, QString> objectAttributesOf(Call& call, const AtspiRef& ref)
{
    QHash<QString, QString> attributes;
    const auto reply = call.method(ref, kAccessible, "GetAttributes");
    if (!reply || reply->isEmpty())
        return attributes;
    const QDBusArgument argument = reply->at(0).value<QDBusArgument>();
    argument.beginMap();
    while (!argument.atEnd()) {
        QString key, value;
        argument.beginMapEntry();
        argument >> key >> value;
        argument.endMapEntry();
        attributes.insert(key, value);
    }
    argument.endMap();
    return attributes;
}

std::optional<QString> textOf(Call& call, const AtspiRef& ref)
{
    const auto reply = call.method(ref, kText, "GetText", {0, -1});
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->at(0).toString();
}

struct Role
{
    QString role;
    QString subrole;
};

Role canonicalRole(uint atspiRole, const States& states, const QString& xmlRoles)
{
    const bool multiLine = states.has(ATSPI_STATE_MULTI_LINE);
    switch (atspiRole) {
    case ATSPI_ROLE_PASSWORD_TEXT:
        return {"AXTextField", "AXSecureTextField"};
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_TEXT:
        if (xmlRoles.split(' ').contains("searchbox"))
            return {"AXTextField", "AXSearchField"};
        if (multiLine)
            return {"AXTextArea", {}};
        if (atspiRole == ATSPI_ROLE_ENTRY || states.has(ATSPI_STATE_EDITABLE) ||
            states.has(ATSPI_STATE_SINGLE_LINE))
            return {"AXTextField", {}};
        return {"AXStaticText", {}};
    case ATSPI_ROLE_TERMINAL:
        return {"AXTextArea", {}};
    case ATSPI_ROLE_COMBO_BOX:
        return {"AXComboBox", {}};
    case ATSPI_ROLE_DOCUMENT_WEB:
        return {"AXWebArea", {}};
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_ACCELERATOR_LABEL:
        return {"AXStaticText", {}};
    case ATSPI_ROLE_HEADING:
        return {"AXHeading", {}};
    case ATSPI_ROLE_LINK:
        return {"AXLink", {}};
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_PUSH_BUTTON_MENU:
        return {"AXButton", {}};
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
        return {"AXImage", {}};
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return {"AXCheckBox", {}};
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_PAGE_TAB:
        return {"AXRadioButton", atspiRole == ATSPI_ROLE_PAGE_TAB ? "AXTab" : ""};
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
        return {"AXMenuItem", {}};
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU:
        return {"AXMenu", {}};
    case ATSPI_ROLE_MENU_BAR:
        return {"AXMenuBar", {}};
    case ATSPI_ROLE_TOOL_BAR:
        return {"AXToolbar", {}};
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return {"AXTabGroup", {}};
    case ATSPI_ROLE_SLIDER:
        return {"AXSlider", {}};
    case ATSPI_ROLE_SPIN_BUTTON:
        return {"AXIncrementor", {}};
    case ATSPI_ROLE_SCROLL_BAR:
        return {"AXScrollBar", {}};
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT:
        return {"AXScrollArea", {}};
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
        return {"AXList", {}};
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
        return {"AXOutline", {}};
    case ATSPI_ROLE_TABLE:
        return {"AXTable", {}};
    case ATSPI_ROLE_TABLE_CELL:
        return {"AXCell", {}};
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TREE_ITEM:
        return {"AXRow", {}};
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
        return {"AXWindow", atspiRole == ATSPI_ROLE_FRAME ? "AXStandardWindow" : ""};
    case ATSPI_ROLE_APPLICATION:
        return {"AXApplication", {}};
    case ATSPI_ROLE_PROGRESS_BAR:
        return {"AXProgressIndicator", {}};
    case ATSPI_ROLE_LEVEL_BAR:
        return {"AXLevelIndicator", {}};
    case ATSPI_ROLE_SPLIT_PANE:
        return {"AXSplitGroup", {}};
    case ATSPI_ROLE_CANVAS:
    case ATSPI_ROLE_DRAWING_AREA:
        return {"AXLayoutArea", {}};
    case ATSPI_ROLE_ARTICLE:
        return {"AXGroup", "AXDocumentArticle"};
    case ATSPI_ROLE_LANDMARK:
        return {"AXGroup", landmarkSubrole(xmlRoles)};
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_FRAME:
        if (states.has(ATSPI_STATE_EDITABLE))
            return {"AXTextArea", {}};
        return {"AXGroup", "AXDocument"};
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_STATUS_BAR:
    case ATSPI_ROLE_BLOCK_QUOTE:
        return {"AXGroup", {}};
    default:
        return {"AXUnknown", {}};
    }
}

Role roleFor(Call& call, const AtspiRef& ref)
{
    const std::optional<uint> atspiRole = roleOf(call, ref);
    if (!atspiRole)
        return {};
    const States states = statesOf(call, ref);
    const QString xmlRoles = objectAttributesOf(call, ref).value("xml-roles");
    return canonicalRole(*atspiRole, states, xmlRoles);
}

std::optional<AtspiRef> parentOf(Call& call, const AtspiRef& ref)
{
    const auto parent = call.property(ref, kAccessible, "Parent");
    return parent ? refFromArgument(*parent) : std::nullopt;
}

std::vector<AtspiRef> childrenOf(Call& call, const AtspiRef& ref)
{
    const auto reply = call.method(ref, kAccessible, "GetChildren");
    return reply && !reply->isEmpty() ? refsFromArgument(reply->at(0)) : std::vector<AtspiRef>{};
}

std::optional<QRectF> extentsOf(Call& call, const AtspiRef& ref)
{
    const auto reply = call.method(ref, kComponent, "GetExtents", {uint(ATSPI_COORD_TYPE_SCREEN)});
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const QDBusArgument argument = reply->at(0).value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRectF(x, y, width, height);
}

// A notebook's page tabs span only their tab labels while their pages lie below them, so the
// notebook's hit test finds no child on a page: the page on show under the point is found by its
// extents instead.
std::optional<AtspiRef> notebookPageAt(Call& call, const AtspiRef& tabList, QPointF point)
{
    constexpr std::size_t kMostTabs = 100;
    if (roleOf(call, tabList) != ATSPI_ROLE_PAGE_TAB_LIST)
        return std::nullopt;
    const std::vector<AtspiRef> tabs = childrenOf(call, tabList);
    for (std::size_t index = 0; index < std::min(tabs.size(), kMostTabs); ++index) {
        for (const AtspiRef& page : childrenOf(call, tabs[index])) {
            const std::optional<QRectF> extents = extentsOf(call, page);
            if (extents && extents->contains(point) &&
                statesOf(call, page).has(ATSPI_STATE_SHOWING))
                return page;
        }
    }
    return std::nullopt;
}

// The window an object lies in: the last ancestor below the application.
std::optional<AtspiRef> windowOf(Call& call, const AtspiRef& ref)
{
    std::optional<AtspiRef> window;
    std::optional<AtspiRef> current = ref;
    for (int climbed = 0; current && current->path != kRootPath && climbed < 200; ++climbed) {
        window = current;
        current = parentOf(call, *current);
    }
    return current ? window : std::nullopt;
}

} // namespace

AtspiAccessibility::AtspiAccessibility()
    : m_listener(std::make_unique<AtspiEventListener>(*this))
{
    // Focus events are delivered on the listener's thread, which must run an event loop.
    if (QCoreApplication* application = QCoreApplication::instance())
        m_listener->moveToThread(application->thread());
}

AtspiAccessibility::~AtspiAccessibility() = default;

std::optional<QDBusConnection> AtspiAccessibility::bus() const
{
    std::call_once(m_connectOnce, [this] {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected())
            return;
        QDBusMessage ask = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                          "org.a11y.Bus", "GetAddress");
        const QDBusReply<QString> address = session.call(ask, QDBus::Block, 2000);
        if (!address.isValid() || address.value().isEmpty())
            return;
        QDBusConnection connection =
            QDBusConnection::connectToBus(address.value(), QStringLiteral("quillon-atspi"));
        if (!connection.isConnected())
            return;
        m_bus = connection;
        followFocusEvents(connection);
    });
    return m_bus;
}

void AtspiAccessibility::followFocusEvents(QDBusConnection connection) const
{
    // Applications send only the events someone registered for; the answer is not awaited.
    for (const QString& event :
         {QStringLiteral("object:state-changed:focused"), QStringLiteral("focus:")}) {
        QDBusMessage registration = QDBusMessage::createMethodCall(
            kRegistry, "/org/a11y/atspi/registry", kRegistry, "RegisterEvent");
        registration.setArguments({event});
        connection.send(registration);
    }
    connection.connect(QString(), QString(), "org.a11y.atspi.Event.Object", "StateChanged",
                       m_listener.get(), SLOT(stateChanged(QDBusMessage)));
    connection.connect(QString(), QString(), "org.a11y.atspi.Event.Focus", "Focus",
                       m_listener.get(), SLOT(focused(QDBusMessage)));
}

bool AtspiAccessibility::isProcessTrusted() const
{
    return bus().has_value();
}

bool AtspiAccessibility::screenReaderRunning() const
{
    QDBusMessage ask =
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", kProperties, "Get");
    ask.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().at(0).value<QDBusVariant>().variant().toBool();
}

bool AtspiAccessibility::applicationTextSwitchOn() const
{
    const AXResult<AXValue> read = readDesktopSwitch(kSwitchTimeout);
    const bool* on = read.error == AXError::success ? valueAs<bool>(read.value) : nullptr;
    return on && *on;
}

bool AtspiAccessibility::switchOnApplicationText()
{
    return setDesktopSwitch(true, kSwitchTimeout) == AXError::success;
}

std::vector<qint64> AtspiAccessibility::registeredPids() const
{
    std::vector<qint64> pids;
    const std::optional<QDBusConnection> connection = bus();
    if (!connection)
        return pids;
    Call call(*connection, kSwitchTimeout);
    for (const AtspiRef& app : applications(call)) {
        if (const qint64 pid = pidOfService(app.service); pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

AXElement AtspiAccessibility::systemWide()
{
    static const AXElement element(std::make_shared<AtspiRef>(QString(), QString()));
    return element;
}

qint64 AtspiAccessibility::pidOfService(const QString& service) const
{
    {
        std::lock_guard lock(m_lock);
        if (auto found = m_pidOfService.constFind(service); found != m_pidOfService.cend())
            return *found;
    }
    const std::optional<QDBusConnection> connection = bus();
    if (!connection)
        return 0;
    const QDBusReply<uint> pid = connection->interface()->servicePid(service);
    if (!pid.isValid())
        return 0;
    std::lock_guard lock(m_lock);
    m_pidOfService.insert(service, pid.value());
    return pid.value();
}

bool AtspiAccessibility::ownObjectOnMainThread(const AtspiRef& ref) const
{
    const QCoreApplication* application = QCoreApplication::instance();
    const bool onMainThread = !application || QThread::currentThread() == application->thread();
    return onMainThread && pidOfService(ref.service) == process::currentPid();
}

AtspiAccessibility::Toolkit AtspiAccessibility::toolkitOf(const QString& service) const
{
    {
        std::lock_guard lock(m_lock);
        if (auto found = m_toolkitOfService.constFind(service); found != m_toolkitOfService.cend())
            return *found;
    }
    const std::optional<QDBusConnection> connection = bus();
    if (!connection)
        return Toolkit::other;
    Call call(*connection, kToolkitReadTimeout);
    const auto name =
        call.property(AtspiRef(service, kRootPath), "org.a11y.atspi.Application", "ToolkitName");
    if (call.failed())
        return Toolkit::other; // not remembered: the next read asks again
    const QString toolkit = name ? name->toString().toLower() : QString();
    const Toolkit kind = toolkit == u"qt"                                   ? Toolkit::qt
                         : toolkit.startsWith(u"gtk") || toolkit == u"gail" ? Toolkit::gtk
                         : toolkit == u"chromium"                           ? Toolkit::chromium
                         : toolkit == u"gecko"                              ? Toolkit::firefox
                                                                            : Toolkit::other;
    std::lock_guard lock(m_lock);
    m_toolkitOfService.insert(service, kind);
    return kind;
}

bool AtspiAccessibility::treeAsleep(const QString& service) const
{
    if (service == kAbsentService || ownObjectOnMainThread(AtspiRef(service, kRootPath)) ||
        toolkitOf(service) != Toolkit::chromium)
        return false;
    std::lock_guard lock(m_lock);
    return !m_wokenServices.contains(service);
}

bool AtspiAccessibility::wakeTree(QDBusConnection connection, const QString& service)
{
    // Off the main thread the wake waits for the windows to fill; their changes are heard from
    // before the walk on, so that the browser knows to report them by the time it fills.
    const QCoreApplication* application = QCoreApplication::instance();
    std::optional<ChildrenHearing> hearing;
    if (application && QThread::currentThread() != application->thread())
        hearing.emplace(*this, connection, service);
    Call call(std::move(connection), kWakeWalkTimeout);
    std::deque<AtspiRef> queue{AtspiRef(service, kRootPath)};
    for (int visited = 0; !queue.empty() && visited < kWakeWalkLimit && !call.failed(); ++visited) {
        const AtspiRef ref = queue.front();
        queue.pop_front();
        statesOf(call, ref);
        for (const AtspiRef& child : childrenOf(call, ref))
            queue.push_back(child);
    }
    // A walk cut short by the time-out has woken the browser all the same; one that could not
    // reach it is tried again at the next need.
    if (call.error() == AXError::invalidElement)
        return false;
    if (hearing)
        awaitFilledWindows(*hearing, call.bus(), service);
    std::lock_guard lock(m_lock);
    m_wokenServices.insert(service);
    return true;
}

void AtspiAccessibility::awaitFilledWindows(ChildrenHearing& hearing,
                                            const QDBusConnection& connection,
                                            const QString& service) const
{
    // On the real clock: the changes are heard on the main thread's event loop.
    const auto deadline = std::chrono::steady_clock::now() + steadyDelay(kWindowsFilledLimit);
    for (;;) {
        // Asked for before the look, so that a change while it runs is not missed.
        const std::shared_ptr<SharedResult<void>> changed = hearing.nextChange();
        Call call(connection, kWakeWalkTimeout);
        if (windowsFilled(call, service) || call.failed())
            return;
        if (!changed->waitFor(deadline - std::chrono::steady_clock::now()))
            return;
    }
}

bool AtspiAccessibility::windowsFilled(Call& call, const QString& service) const
{
    const std::vector<AtspiRef> windows = childrenOf(call, AtspiRef(service, kRootPath));
    return std::any_of(windows.begin(), windows.end(),
                       [&](const AtspiRef& window) { return !childrenOf(call, window).empty(); });
}

std::vector<AtspiRef> AtspiAccessibility::applications(Call& call) const
{
    return childrenOf(call, AtspiRef(kRegistry, kRootPath));
}

AXElement AtspiAccessibility::application(qint64 pid)
{
    const std::optional<QDBusConnection> connection = bus();
    if (!connection)
        return AXElement(std::make_shared<AtspiRef>(kAbsentService, kRootPath));
    Call call(*connection, 1.0);
    for (const AtspiRef& app : applications(call)) {
        if (pidOfService(app.service) == pid)
            return elementOf(AtspiRef(app.service, kRootPath));
    }
    // No such application: a handle whose calls fail as for one that has gone.
    return AXElement(std::make_shared<AtspiRef>(kAbsentService, kRootPath));
}

AXResult<AXValue> AtspiAccessibility::searchFocus(Call& call, const AtspiRef& application)
{
    // The active window, then the focused object inside it.
    for (const AtspiRef& window : childrenOf(call, application)) {
        if (!statesOf(call, window).has(ATSPI_STATE_ACTIVE))
            continue;
        std::deque<AtspiRef> queue{window};
        for (int visited = 0; !queue.empty() && visited < kFocusSearchLimit; ++visited) {
            const AtspiRef ref = queue.front();
            queue.pop_front();
            const States states = statesOf(call, ref);
            if (call.failed())
                return {call.error(), {}};
            if (states.has(ATSPI_STATE_FOCUSED))
                return {AXError::success, elementOf(ref)};
            if (!states.has(ATSPI_STATE_SHOWING) && ref.path != window.path)
                continue;
            for (const AtspiRef& child : childrenOf(call, ref))
                queue.push_back(child);
        }
    }
    if (call.failed())
        return {call.error(), {}};
    return {AXError::noValue, {}};
}

namespace {

// Whether the front window is this process's; when the desktop does not say, as if it were.
bool ownWindowInFront(qint64 ownPid)
{
    const std::optional<RunningApplication> front = workspace().frontApplication();
    return !front || front->pid == ownPid;
}

} // namespace

AXResult<AXValue> AtspiAccessibility::focusedElement(Call& call, const AtspiRef& ref)
{
    const qint64 ownPid = process::currentPid();
    std::optional<AtspiRef> tracked;
    {
        std::lock_guard lock(m_lock);
        tracked = m_trackedFocus;
    }
    if (tracked && (ref.isSystemWide() || tracked->service == ref.service)) {
        // Our own objects cannot be asked; the event is trusted as it came while one of our
        // windows is in front: an application without a tree (xterm) that takes the focus from
        // ours sends no event to replace it. A tracked object that does not answer is left for
        // the search, which skips its application.
        Call check(call.bus(), call.timeout());
        if (pidOfService(tracked->service) == ownPid
                ? ownWindowInFront(ownPid)
                : statesOf(check, *tracked).has(ATSPI_STATE_FOCUSED))
            return {AXError::success, elementOf(*tracked)};
    }
    if (!ref.isSystemWide())
        return searchFocus(call, AtspiRef(ref.service, kRootPath));
    // Each application has the handle's time-out to itself: one that does not answer is
    // skipped, and only decides the answer when the focus is found nowhere else.
    int unanswering = 0;
    for (const AtspiRef& app : applications(call)) {
        if (ownObjectOnMainThread(app))
            continue;
        Call asked(call.bus(), call.timeout());
        AXResult<AXValue> found = searchFocus(asked, AtspiRef(app.service, kRootPath));
        if (found.ok())
            return found;
        if (found.error == AXError::cannotComplete &&
            ++unanswering >= kUnansweringApplicationsLimit)
            break;
    }
    if (call.failed())
        return {call.error(), {}};
    return {unanswering > 0 ? AXError::cannotComplete : AXError::noValue, {}};
}

std::optional<AXRange> AtspiAccessibility::selectionOf(Call& call, const AtspiRef& ref,
                                                       const QString& text)
{
    const auto caret = call.property(ref, kText, "CaretOffset");
    const auto count = call.method(ref, kText, "GetNSelections");
    qint64 start = caret ? caret->toLongLong() : 0;
    qint64 end = start;
    if (count && !count->isEmpty() && count->at(0).toInt() > 0) {
        const auto selection = call.method(ref, kText, "GetSelection", {0});
        if (selection && selection->size() >= 2) {
            start = selection->at(0).toLongLong();
            end = selection->at(1).toLongLong();
        }
    }
    if (call.failed())
        return std::nullopt;
    // Qt's bridge hands out its own UTF-16 positions; other toolkits count code points.
    const bool utf16 = toolkitOf(ref.service) == Toolkit::qt;
    auto units = [&](qint64 offset) {
        return utf16 ? std::clamp<qint64>(offset, 0, text.size()) : utf16Offset(text, offset);
    };
    const qint64 from = units(std::min(start, end));
    const qint64 to = units(std::max(start, end));
    return AXRange{from, to - from};
}

AXResult<AXValue> AtspiAccessibility::read(Call& call, const AtspiRef& ref, const QString& name)
{
    auto done = [&call](AXValue value) -> AXResult<AXValue> {
        if (call.failed())
            return {call.error(), {}};
        return {AXError::success, std::move(value)};
    };
    if (name == u"AXFocusedUIElement")
        return focusedElement(call, ref);
    if (ref.isSystemWide())
        return {AXError::attributeUnsupported, {}};
    const bool isApplication = ref.path == kRootPath;
    if (name == u"AXRole") {
        const Role role = isApplication ? Role{"AXApplication", {}} : roleFor(call, ref);
        return done(role.role);
    }
    if (name == u"AXSubrole") {
        const Role role = roleFor(call, ref);
        if (!call.failed() && role.subrole.isEmpty())
            return {AXError::noValue, {}};
        return done(role.subrole);
    }
    if (name == kProtectedContent) {
        const std::optional<uint> role = roleOf(call, ref);
        return done(role == uint(ATSPI_ROLE_PASSWORD_TEXT));
    }
    if (name == u"AXRoleDescription") {
        const auto reply = call.method(ref, kAccessible, "GetLocalizedRoleName");
        return done(reply && !reply->isEmpty() ? reply->at(0).toString() : QString());
    }
    if (name == u"AXTitle" || name == u"AXDescription") {
        const auto value =
            call.property(ref, kAccessible, name == u"AXTitle" ? "Name" : "Description");
        return done(value ? value->toString() : QString());
    }
    if (name == u"AXPlaceholderValue" || name == u"AXIdentifier" || name == u"AXDOMIdentifier" ||
        name == kClassList) {
        const QHash<QString, QString> attributes = objectAttributesOf(call, ref);
        const QString key = name == u"AXPlaceholderValue" ? "placeholder-text"
                            : name == kClassList          ? "class"
                                                          : "id";
        if (call.failed())
            return {call.error(), {}};
        if (!attributes.contains(key))
            return {AXError::noValue, {}};
        if (name == kClassList)
            return done(attributes.value(key).split(' ', Qt::SkipEmptyParts));
        return done(attributes.value(key));
    }
    if (name == u"AXParent") {
        const std::optional<AtspiRef> parent = parentOf(call, ref);
        if (!call.failed() && !parent)
            return {AXError::noValue, {}};
        return done(parent ? elementOf(*parent) : AXElement());
    }
    if (name == u"AXChildren" || (isApplication && name == u"AXWindows")) {
        AXElementList children;
        for (const AtspiRef& child : childrenOf(call, ref))
            children.append(elementOf(child));
        return done(children);
    }
    if (name == u"AXWindow") {
        const std::optional<AtspiRef> window = windowOf(call, ref);
        if (!call.failed() && !window)
            return {AXError::noValue, {}};
        return done(window ? elementOf(*window) : AXElement());
    }
    if (isApplication && (name == u"AXFocusedWindow" || name == u"AXMainWindow")) {
        for (const AtspiRef& window : childrenOf(call, ref)) {
            if (statesOf(call, window).has(ATSPI_STATE_ACTIVE))
                return done(elementOf(window));
        }
        return call.failed() ? AXResult<AXValue>{call.error(), {}}
                             : AXResult<AXValue>{AXError::noValue, {}};
    }
    if (name == u"AXPosition" || name == u"AXSize") {
        const std::optional<QRectF> extents = extentsOf(call, ref);
        if (!extents)
            return {call.failed() ? call.error() : AXError::noValue, {}};
        return done(name == u"AXPosition" ? AXValue(extents->topLeft()) : AXValue(extents->size()));
    }
    if (name == u"AXURL") {
        // Firefox publishes the page address as "DocURL", Chromium as "URI".
        const auto reply = call.method(ref, kDocument, "GetAttributes");
        if (!reply || reply->isEmpty())
            return {call.failed() ? call.error() : AXError::noValue, {}};
        QHash<QString, QString> attributes;
        const QDBusArgument argument = reply->at(0).value<QDBusArgument>();
        argument >> attributes;
        for (const char* key : {"DocURL", "URI", "URL"}) {
            if (const QString address = attributes.value(key); !address.isEmpty())
                return done(QUrl(address));
        }
        return {AXError::noValue, {}};
    }
    if (name == kEditableAncestor) {
        // The outermost editable ancestor inside a web document (a contenteditable region).
        std::optional<AtspiRef> outermost;
        std::optional<AtspiRef> current = ref;
        for (int climbed = 0; current && climbed < kEditableAncestorClimb; ++climbed) {
            const std::optional<uint> role = roleOf(call, *current);
            if (role == uint(ATSPI_ROLE_DOCUMENT_WEB))
                return outermost ? done(elementOf(*outermost))
                                 : AXResult<AXValue>{AXError::noValue, {}};
            if (statesOf(call, *current).has(ATSPI_STATE_EDITABLE))
                outermost = current;
            current = parentOf(call, *current);
        }
        return {call.failed() ? call.error() : AXError::noValue, {}};
    }
    const QStringList interfaces = interfacesOf(call, ref);
    if (call.failed())
        return {call.error(), {}};
    const bool hasText = interfaces.contains(kText);
    if (name == u"AXValue") {
        if (hasText) {
            const std::optional<QString> text = textOf(call, ref);
            return done(text.value_or(QString()));
        }
        if (interfaces.contains(kValue)) {
            const auto value = call.property(ref, kValue, "CurrentValue");
            return done(value ? value->toDouble() : 0.0);
        }
        const States states = statesOf(call, ref);
        const std::optional<uint> role = roleOf(call, ref);
        if (states.has(ATSPI_STATE_CHECKABLE) || role == uint(ATSPI_ROLE_CHECK_BOX))
            return done(qint64(states.has(ATSPI_STATE_CHECKED) ? 1 : 0));
        // A label without a text interface (Qt's) shows its name, which is what a static text's
        // value is on the other platform.
        if (role == uint(ATSPI_ROLE_LABEL) || role == uint(ATSPI_ROLE_STATIC)) {
            const auto label = call.property(ref, kAccessible, "Name");
            return done(label ? label->toString() : QString());
        }
        return {AXError::noValue, {}};
    }
    if (!hasText)
        return {AXError::attributeUnsupported, {}};
    if (name == u"AXNumberOfCharacters") {
        // The length alone, never the text: a field of megabytes would otherwise cross the bus
        // only to be found too long. AT-SPI counts code points, so a text of characters beyond
        // the Basic Multilingual Plane is longer in UTF-16 than this says; readers that bound a
        // field still check the text they read.
        const auto count = call.property(ref, kText, "CharacterCount");
        if (!count)
            return {call.failed() ? call.error() : AXError::noValue, {}};
        return done(qint64(count->toInt()));
    }
    if (name == u"AXSelectedTextRange" || name == u"AXSelectedText" || name == kSelectionMarker) {
        const std::optional<QString> text = textOf(call, ref);
        const std::optional<AXRange> selection =
            text ? selectionOf(call, ref, *text) : std::nullopt;
        if (call.failed() || !selection)
            return {call.failed() ? call.error() : AXError::noValue, {}};
        if (name == u"AXSelectedText")
            return done(text->mid(selection->location, selection->length));
        if (name == kSelectionMarker)
            return done(markerOf(*selection));
        return done(*selection);
    }
    return {AXError::attributeUnsupported, {}};
}

AXResult<AXValue> AtspiAccessibility::copyAttribute(const AXElement& element, const QString& name)
{
    const auto* ref = element.objectAs<AtspiRef>();
    const std::optional<QDBusConnection> connection = bus();
    if (!ref || !connection || ref->service == kAbsentService)
        return {AXError::invalidElement, {}};
    if (ref->path == kRootPath && name == kWebAccessibilitySwitch) {
        AXResult<AXValue> on = readDesktopSwitch(effectiveTimeout(element));
        // A browser whose pages nobody walked yet shows only its frame: its switch is off.
        if (const bool* desktopOn =
                on.error == AXError::success ? valueAs<bool>(on.value) : nullptr;
            desktopOn && *desktopOn && treeAsleep(ref->service))
            return {AXError::success, false};
        return on;
    }
    if (!ref->isSystemWide() && ownObjectOnMainThread(*ref))
        return {AXError::failure, {}};
    Call call(*connection, effectiveTimeout(element));
    AXResult<AXValue> result = read(call, *ref, name);
    return result;
}

AXBatch AtspiAccessibility::copyAttributes(const AXElement& element, const QStringList& names)
{
    // AT-SPI has no batched read: each slot is its own read, and a stall ends the batch.
    AXBatch batch{AXError::success, {}};
    for (const QString& name : names) {
        AXResult<AXValue> read = copyAttribute(element, name);
        if (read.error == AXError::cannotComplete || read.error == AXError::invalidElement)
            return {read.error, {}};
        batch.values.push_back(read.ok() ? std::move(read.value) : AXValue(read.error));
    }
    return batch;
}

AXResult<QStringList> AtspiAccessibility::attributeNames(const AXElement& element)
{
    const auto* ref = element.objectAs<AtspiRef>();
    const std::optional<QDBusConnection> connection = bus();
    if (!ref || !connection || ref->isSystemWide())
        return {AXError::invalidElement, {}};
    Call call(*connection, effectiveTimeout(element));
    const QStringList interfaces = interfacesOf(call, *ref);
    if (call.failed())
        return {call.error(), {}};
    QStringList names = {"AXRole",        "AXSubrole", "AXRoleDescription", "AXTitle",
                         "AXDescription", "AXParent",  "AXChildren",        "AXWindow"};
    if (interfaces.contains(kComponent))
        names << "AXPosition"
              << "AXSize";
    if (interfaces.contains(kText))
        names << "AXValue"
              << "AXSelectedTextRange"
              << "AXSelectedText"
              << "AXNumberOfCharacters" << kSelectionMarker;
    else if (interfaces.contains(kValue))
        names << "AXValue";
    if (interfaces.contains(kDocument))
        names << "AXURL";
    return {AXError::success, names};
}

AXResult<QStringList> AtspiAccessibility::parameterizedAttributeNames(const AXElement& element)
{
    const auto* ref = element.objectAs<AtspiRef>();
    const std::optional<QDBusConnection> connection = bus();
    if (!ref || !connection || ref->isSystemWide())
        return {AXError::invalidElement, {}};
    if (ownObjectOnMainThread(*ref))
        return {AXError::failure, {}};
    Call call(*connection, effectiveTimeout(element));
    const QStringList interfaces = interfacesOf(call, *ref);
    if (call.failed())
        return {call.error(), {}};
    QStringList names;
    if (interfaces.contains(kText))
        names << "AXStringForRange" << kStringForMarker;
    if (interfaces.contains(kEditableText))
        names << kTextReplacement;
    return {AXError::success, names};
}

AXResult<AXValue> AtspiAccessibility::copyParameterized(const AXElement& element,
                                                        const QString& name,
                                                        const AXValue& parameter)
{
    const auto* ref = element.objectAs<AtspiRef>();
    const std::optional<QDBusConnection> connection = bus();
    if (!ref || !connection || ref->isSystemWide())
        return {AXError::invalidElement, {}};
    const bool byRange = name == u"AXStringForRange";
    if (!byRange && name != kStringForMarker)
        return {AXError::parameterizedAttributeUnsupported, {}};
    std::optional<AXRange> range;
    if (const AXRange* given = valueAs<AXRange>(parameter); byRange && given)
        range = *given;
    else if (const AXTextMarker* marker = valueAs<AXTextMarker>(parameter); !byRange && marker)
        range = rangeOfMarker(*marker);
    if (!range)
        return {AXError::illegalArgument, {}};
    if (ownObjectOnMainThread(*ref))
        return {AXError::failure, {}};
    Call call(*connection, effectiveTimeout(element));
    const std::optional<QString> text = textOf(call, *ref);
    if (!text)
        return {call.failed() ? call.error() : AXError::attributeUnsupported, {}};
    if (range->location < 0 || range->length < 0 || range->location + range->length > text->size())
        return {AXError::illegalArgument, {}};
    return {AXError::success, text->mid(range->location, range->length)};
}

AXResult<bool> AtspiAccessibility::isSettable(const AXElement& element, const QString& name)
{
    const auto* ref = element.objectAs<AtspiRef>();
    const std::optional<QDBusConnection> connection = bus();
    if (!ref || !connection || ref->isSystemWide())
        return {AXError::invalidElement, false};
    if (ownObjectOnMainThread(*ref))
        return {AXError::failure, false};
    Call call(*connection, effectiveTimeout(element));
    if (ref->path == kRootPath)
        return {AXError::success, name == kWebAccessibilitySwitch};
    if (name != u"AXValue")
        return {AXError::success, false};
    const QStringList interfaces = interfacesOf(call, *ref);
    const bool editable = statesOf(call, *ref).has(ATSPI_STATE_EDITABLE);
    if (call.failed())
        return {call.error(), false};
    return {AXError::success,
            (editable && interfaces.contains(kEditableText)) || interfaces.contains(kValue)};
}

bool AtspiAccessibility::canSwitchOff(const AXElement& application, const QString& name)
{
    // The web-accessibility switch stands for the desktop's, which is the user's, and for a
    // walk of the browser's pages, which no call can undo.
    const auto* ref = application.objectAs<AtspiRef>();
    return !(ref && ref->path == kRootPath && name == kWebAccessibilitySwitch);
}

AXError AtspiAccessibility::setAttribute(const AXElement& element, const QString& name,
                                         const AXValue& value)
{
    const auto* ref = element.objectAs<AtspiRef>();
    const std::optional<QDBusConnection> connection = bus();
    if (!ref || !connection || ref->isSystemWide() || ref->service == kAbsentService)
        return AXError::invalidElement;
    if (ref->path == kRootPath && name == kWebAccessibilitySwitch) {
        // The session-wide switch is the user's: only the consent question turns it on
        // (switchOnApplicationText). A write for one application changes nothing and succeeds
        // only where the switch already is as asked.
        const bool* on = valueAs<bool>(value);
        if (!on)
            return AXError::illegalArgument;
        const AXResult<AXValue> read = readDesktopSwitch(effectiveTimeout(element));
        const bool* current = read.error == AXError::success ? valueAs<bool>(read.value) : nullptr;
        if (!current || *current != *on)
            return AXError::cannotComplete;
        // With the desktop's switch on, a browser's pages appear once something walks them; a
        // browser gone from the bus before the walk reached it has nothing switched on.
        if (*on && treeAsleep(ref->service) && !wakeTree(*connection, ref->service))
            return AXError::invalidElement;
        return AXError::success;
    }
    if (name == u"AXValue" && valueAs<double>(value)) {
        Call call(*connection, effectiveTimeout(element));
        QDBusMessage set =
            QDBusMessage::createMethodCall(ref->service, ref->path, kProperties, "Set");
        set.setArguments({kValue, QStringLiteral("CurrentValue"),
                          QVariant::fromValue(QDBusVariant(*valueAs<double>(value)))});
        const QDBusMessage reply =
            call.bus().call(set, QDBus::Block, int(effectiveTimeout(element) * 1000));
        return reply.type() == QDBusMessage::ReplyMessage ? AXError::success
                                                          : errorOf(QDBusError(reply));
    }
    return AXError::attributeUnsupported;
}

AXResult<qint64> AtspiAccessibility::attributeValueCount(const AXElement& element,
                                                         const QString& name)
{
    const auto* ref = element.objectAs<AtspiRef>();
    const std::optional<QDBusConnection> connection = bus();
    if (!ref || !connection || ref->isSystemWide())
        return {AXError::invalidElement, 0};
    if (name != u"AXChildren")
        return {AXError::illegalArgument, 0};
    if (ownObjectOnMainThread(*ref))
        return {AXError::failure, 0};
    Call call(*connection, effectiveTimeout(element));
    const auto count = call.property(*ref, kAccessible, "ChildCount");
    if (!count)
        return {call.failed() ? call.error() : AXError::failure, 0};
    return {AXError::success, count->toLongLong()};
}

AXResult<qint64> AtspiAccessibility::pid(const AXElement& element)
{
    const auto* ref = element.objectAs<AtspiRef>();
    if (!ref || ref->isSystemWide())
        return {AXError::invalidElement, 0};
    const qint64 pid = pidOfService(ref->service);
    if (pid <= 0)
        return {AXError::invalidElement, 0};
    return {AXError::success, pid};
}

AXResult<AXElement> AtspiAccessibility::elementAtPosition(const AXElement& element, QPointF point)
{
    const auto* ref = element.objectAs<AtspiRef>();
    const std::optional<QDBusConnection> connection = bus();
    if (!ref || !connection)
        return {AXError::invalidElement, {}};
    Call call(*connection, effectiveTimeout(element));
    std::vector<AtspiRef> applicationRefs;
    if (ref->isSystemWide()) {
        for (const AtspiRef& app : applications(call)) {
            if (pidOfService(app.service) != process::currentPid())
                applicationRefs.emplace_back(app.service, kRootPath);
        }
    } else {
        applicationRefs.push_back(AtspiRef(ref->service, kRootPath));
    }
    // The showing windows under the point, the active one first.
    std::optional<AtspiRef> hit;
    for (const AtspiRef& app : applicationRefs) {
        for (const AtspiRef& window : childrenOf(call, app)) {
            const States states = statesOf(call, window);
            const std::optional<QRectF> extents = extentsOf(call, window);
            if (!states.has(ATSPI_STATE_SHOWING) || !extents || !extents->contains(point))
                continue;
            if (!hit || states.has(ATSPI_STATE_ACTIVE))
                hit = window;
        }
        if (call.error() == AXError::cannotComplete)
            return {call.error(), {}};
    }
    if (!hit)
        return {AXError::noValue, {}};
    const QList<QVariant> at = {int(std::lround(point.x())), int(std::lround(point.y())),
                                uint(ATSPI_COORD_TYPE_SCREEN)};
    for (int depth = 0; depth < 64; ++depth) {
        const auto reply = call.method(*hit, kComponent, "GetAccessibleAtPoint", at);
        std::optional<AtspiRef> below =
            reply && !reply->isEmpty() ? refFromArgument(reply->at(0)) : std::nullopt;
        if (!below || below->sameObject(*hit))
            below = notebookPageAt(call, *hit, point);
        if (!below)
            break;
        hit = below;
    }
    if (call.error() == AXError::cannotComplete)
        return {call.error(), {}};
    return {AXError::success, elementOf(*hit)};
}

int AtspiAccessibility::addFocusObserver(FocusObserver observer)
{
    bus(); // focus events are followed from the connection on
    std::lock_guard lock(m_lock);
    m_focusObservers.insert(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void AtspiAccessibility::removeFocusObserver(int token)
{
    std::lock_guard lock(m_lock);
    m_focusObservers.remove(token);
}

void AtspiAccessibility::noteFocused(const QString& service, const QString& path)
{
    std::vector<FocusObserver> observers;
    {
        std::lock_guard lock(m_lock);
        m_trackedFocus = AtspiRef(service, path);
        for (const FocusObserver& observer : std::as_const(m_focusObservers))
            observers.push_back(observer);
    }
    const AXElement focused = elementOf(AtspiRef(service, path));
    for (const FocusObserver& observer : observers)
        observer(focused);
}

void AtspiAccessibility::noteUnfocused(const QString& service, const QString& path)
{
    std::lock_guard lock(m_lock);
    if (m_trackedFocus && m_trackedFocus->sameObject(AtspiRef(service, path)))
        m_trackedFocus.reset();
}

void AtspiEventListener::stateChanged(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != u"focused")
        return;
    if (args.at(1).toInt() == 1)
        m_owner.noteFocused(message.service(), message.path());
    else
        m_owner.noteUnfocused(message.service(), message.path());
}

void AtspiEventListener::focused(const QDBusMessage& message)
{
    m_owner.noteFocused(message.service(), message.path());
}

void AtspiEventListener::childrenChanged(const QDBusMessage& message)
{
    m_owner.noteChildrenChanged(message.service());
}

} // namespace quillon::platform
