#pragma once
// Accessibility on Linux: AT-SPI 2 over its own D-Bus bus, spoken to directly with QtDBus so that
// every call carries its handle's time-out (libatspi only has one process-wide time-out). Roles,
// states and interfaces are mapped to the canonical attributes; text offsets, which AT-SPI counts
// in code points, are converted to UTF-16 units, and ranges are cut from the UTF-16 text. The focus
// is followed from focus events from the connection on and, when the object heard of has lost it,
// searched for in each application's active window, skipping an application that does not answer.
// This process's own objects are never asked over the bus: its accessibility bridge answers on our
// own main thread, so a synchronous call to it from there would only time out.

#include "core/Executor.h"
#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>
#include <mutex>

namespace quillon {
template<typename T> class SharedResult;
}

namespace quillon::platform {

// One remote object: the unique bus name of its application and its object path. The system-wide
// element has neither.
class AtspiRef : public AXObjectRef
{
public:
    AtspiRef(QString service, QString path)
        : service(std::move(service))
        , path(std::move(path))
    {
    }
    bool sameObject(const AXObjectRef& other) const override;
    std::size_t hash() const override;
    bool isSystemWide() const { return service.isEmpty(); }

    QString service;
    QString path;
};

class AtspiEventListener;

class AtspiAccessibility : public Accessibility
{
public:
    // The browser fills its windows seconds after the walk that wakes it (three to five on a
    // busy desktop), and only then shows where its pages have the focus; the waker looks again
    // at each change of children the browser reports, up to this limit.
    static constexpr Seconds kWindowsFilledLimit{8.0};

    AtspiAccessibility();
    ~AtspiAccessibility() override;

    bool isProcessTrusted() const override;
    bool screenReaderRunning() const override;
    bool applicationTextSwitchOn() const override;
    bool switchOnApplicationText() override;
    std::vector<qint64> registeredPids() const override;
    AXElement systemWide() override;
    AXElement application(qint64 pid) override;
    AXResult<AXValue> copyAttribute(const AXElement& element, const QString& name) override;
    AXBatch copyAttributes(const AXElement& element, const QStringList& names) override;
    AXResult<QStringList> attributeNames(const AXElement& element) override;
    AXResult<QStringList> parameterizedAttributeNames(const AXElement& element) override;
    AXResult<AXValue> copyParameterized(const AXElement& element, const QString& name,
                                        const AXValue& parameter) override;
    AXResult<bool> isSettable(const AXElement& element, const QString& name) override;
    AXError setAttribute(const AXElement& element, const QString& name,
                         const AXValue& value) override;
    bool canSwitchOff(const AXElement& application, const QString& name) override;
    AXResult<qint64> attributeValueCount(const AXElement& element, const QString& name) override;
    AXResult<qint64> pid(const AXElement& element) override;
    AXResult<AXElement> elementAtPosition(const AXElement& element, QPointF point) override;
    int addFocusObserver(FocusObserver observer) override;
    void removeFocusObserver(int token) override;

    // Called by the event listener with the object that gained or lost the focus.
    void noteFocused(const QString& service, const QString& path);
    void noteUnfocused(const QString& service, const QString& path);
    // Called by the event listener when an application heard reports a change of children.
    void noteChildrenChanged(const QString& service);

    class Call;
    // While it lives, the application's reports of changed children are heard
    // (AtspiChildrenHearing.h).
    class ChildrenHearing;

    // The toolkit an application is built with, from its "ToolkitName": Qt hands out UTF-16
    // text positions where the others count code points.
    enum class Toolkit { qt, gtk, chromium, firefox, other };
    Toolkit toolkitOf(const QString& service) const;

private:
    std::optional<QDBusConnection> bus() const;
    void followFocusEvents(QDBusConnection connection) const;
    qint64 pidOfService(const QString& service) const;
    // Whether the object is this process's own and the caller the main thread, which serves
    // the toolkit's bridge: the call would wait for itself. Other threads may ask our objects.
    bool ownObjectOnMainThread(const AtspiRef& ref) const;
    std::vector<AtspiRef> applications(Call& call) const;
    // Whether the application is a browser whose pages no walk of ours has woken yet.
    bool treeAsleep(const QString& service) const;
    // Walks the application's windows, which makes a browser build the tree of its pages, and
    // off the main thread waits, within a limit, until the browser has filled its windows: the
    // switch takes effect then, and the settling time counts from there. False when the walk
    // could not reach the browser (gone from the bus): it is woken at the next need.
    bool wakeTree(QDBusConnection connection, const QString& service);
    // Looks at the windows again at each change heard, until one has children or the limit.
    void awaitFilledWindows(ChildrenHearing& hearing, const QDBusConnection& connection,
                            const QString& service) const;
    bool windowsFilled(Call& call, const QString& service) const;
    AXResult<AXValue> read(Call& call, const AtspiRef& ref, const QString& name);
    // The selection (the caret when nothing is selected) in UTF-16 units of the text.
    std::optional<AXRange> selectionOf(Call& call, const AtspiRef& ref, const QString& text);
    AXResult<AXValue> focusedElement(Call& call, const AtspiRef& ref);
    AXResult<AXValue> searchFocus(Call& call, const AtspiRef& application);

    mutable std::once_flag m_connectOnce;
    mutable std::optional<QDBusConnection> m_bus;
    mutable std::mutex m_lock; // guards the members below
    mutable QHash<QString, qint64> m_pidOfService;
    mutable QHash<QString, Toolkit> m_toolkitOfService;
    QSet<QString> m_wokenServices; // browsers whose windows a walk of ours went through
    std::optional<AtspiRef> m_trackedFocus;
    QHash<int, FocusObserver> m_focusObservers;
    int m_nextObserver = 1;
    // Each settled by the next change of children heard from its application, by service.
    mutable QMultiHash<QString, std::shared_ptr<SharedResult<void>>> m_childrenChanges;
    // How many hearings of each application are on; the event is registered while any is.
    mutable QHash<QString, int> m_childrenHearings;
    // Created with the object, so it lives on the thread that runs the event loop.
    const std::unique_ptr<AtspiEventListener> m_listener;
};

// Receives the bus's focus and children events (on the thread it lives on, the main one).
class AtspiEventListener : public QObject
{
    Q_OBJECT
public:
    explicit AtspiEventListener(AtspiAccessibility& owner)
        : m_owner(owner)
    {
    }
public Q_SLOTS:
    void stateChanged(const QDBusMessage& message);
    void focused(const QDBusMessage& message);
    void childrenChanged(const QDBusMessage& message);

private:
    AtspiAccessibility& m_owner;
};

} // namespace quillon::platform
