#pragma once
// Other applications' user-interface trees at attribute level. Attribute, role and subrole names
// are the canonical ones ("AXRole", "AXTextField", ...) that every table of the program is written
// in; each implementation translates at its edge. Reads never throw or log: they answer an error
// code, and only "cannot complete" (the other application did not answer in time) is usually told
// apart. Every call into another process is bounded by the element handle's messaging time-out,
// or the system-wide element's when the handle has none. Text positions are UTF-16 code units.

#include "platform/Facility.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quillon::platform {

// The other platform's numeric codes, kept because reasons print them ("timeout:-25204").
enum class AXError : int {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidElement = -25202,
    invalidObserver = -25203,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    apiDisabled = -25211,
    noValue = -25212,
    parameterizedAttributeUnsupported = -25213,
};

// The identity of one remote object; implementations derive from it. Two references to the same
// object compare equal, whichever handles they came from.
class AXObjectRef
{
public:
    virtual ~AXObjectRef() = default;
    virtual bool sameObject(const AXObjectRef& other) const = 0;
    virtual std::size_t hash() const = 0;
};

// A handle on a remote element. A messaging time-out belongs to the handle it was set on: copies
// share it, and elements that come back from reads start without one.
class AXElement
{
public:
    AXElement() = default;
    explicit AXElement(std::shared_ptr<const AXObjectRef> object);

    bool isNull() const { return !m_object; }
    const AXObjectRef* object() const { return m_object.get(); }
    template<typename Ref> const Ref* objectAs() const
    {
        return dynamic_cast<const Ref*>(m_object.get());
    }

    void setMessagingTimeout(double seconds);
    std::optional<double> messagingTimeout() const;

    bool operator==(const AXElement& other) const;
    std::size_t hash() const { return m_object ? m_object->hash() : 0; }

private:
    std::shared_ptr<const AXObjectRef> m_object;
    // Negative while the handle has no time-out of its own.
    std::shared_ptr<std::atomic<double>> m_timeout = std::make_shared<std::atomic<double>>(-1);
};

struct AXElementHash
{
    std::size_t operator()(const AXElement& element) const { return element.hash(); }
};

struct AXRange
{
    qint64 location = 0;
    qint64 length = 0;
    bool operator==(const AXRange&) const = default;
};

// An opaque position in an element's text (a selection marker); compared, never looked into.
struct AXTextMarker
{
    QByteArray bytes;
    bool operator==(const AXTextMarker&) const = default;
};

using AXElementList = QList<AXElement>;

// A typed attribute value. monostate is a present but empty (nil) value; an AXError inside a
// value is the slot of an attribute that failed in a batched read.
using AXValue =
    std::variant<std::monostate, bool, qint64, double, QString, QStringList, QPointF, QSizeF,
                 AXRange, QUrl, AXElement, AXElementList, AXTextMarker, AXError>;

template<typename T> const T* valueAs(const AXValue& value)
{
    return std::get_if<T>(&value);
}

template<typename T> struct AXResult
{
    AXError error = AXError::failure;
    T value{};
    bool ok() const { return error == AXError::success; }
};

// A batched read: the call's own error, and on success one slot per name asked (normally).
struct AXBatch
{
    AXError error = AXError::failure;
    std::vector<AXValue> values;
};

class Accessibility
{
public:
    // The system-wide element's messaging time-out, applied to every handle without its own.
    static constexpr double kSystemWideTimeout = 0.3;

    virtual ~Accessibility() = default;

    virtual bool isProcessTrusted() const = 0;
    // Whether a screen reader runs (then nothing is switched off behind its back).
    virtual bool screenReaderRunning() const = 0;
    // Whether applications started now expose their text: on Linux the session's accessibility
    // switch, which toolkits read once, when they start. The simulated desktop's is always on.
    virtual bool applicationTextSwitchOn() const { return true; }
    // Turns that switch on for the applications started from now on; false when it was refused.
    virtual bool switchOnApplicationText() { return true; }
    // The processes on the accessibility registry, whose text can be read.
    virtual std::vector<qint64> registeredPids() const { return {}; }
    // The one system-wide element, carrying the default time-out.
    virtual AXElement systemWide() = 0;
    virtual AXElement application(qint64 pid) = 0;

    virtual AXResult<AXValue> copyAttribute(const AXElement& element, const QString& name) = 0;
    virtual AXBatch copyAttributes(const AXElement& element, const QStringList& names) = 0;
    virtual AXResult<QStringList> attributeNames(const AXElement& element) = 0;
    virtual AXResult<QStringList> parameterizedAttributeNames(const AXElement& element) = 0;
    virtual AXResult<AXValue> copyParameterized(const AXElement& element, const QString& name,
                                                const AXValue& parameter) = 0;
    virtual AXResult<bool> isSettable(const AXElement& element, const QString& name) = 0;
    virtual AXError setAttribute(const AXElement& element, const QString& name,
                                 const AXValue& value) = 0;
    // Whether an application's switch that is on can be turned off again. On Linux a browser's
    // pages, once walked, stay in its tree: their web-accessibility switch stays on for as long
    // as the desktop's accessibility is.
    virtual bool canSwitchOff(const AXElement& application, const QString& name)
    {
        (void)application;
        (void)name;
        return true;
    }
    virtual AXResult<qint64> attributeValueCount(const AXElement& element, const QString& name) = 0;
    // The owning process; answered without asking that process.
    virtual AXResult<qint64> pid(const AXElement& element) = 0;
    // The deepest element at a global screen point (top-left origin), asked of an application
    // element or of the system-wide element.
    virtual AXResult<AXElement> elementAtPosition(const AXElement& element, QPointF point) = 0;

    // Focus changes anywhere on the desktop; the callback may run on any thread.
    using FocusObserver = std::function<void(const AXElement& focused)>;
    virtual int addFocusObserver(FocusObserver observer) = 0;
    virtual void removeFocusObserver(int token) = 0;
};

// The time-out a call on this handle is bounded by.
double effectiveTimeout(const AXElement& element);

// The process-wide one of the selected desktop.
Accessibility& accessibility();

// Test hook: puts a replacement in place for one scope.
using ScopedAccessibility = ScopedFacility<Accessibility>;

} // namespace quillon::platform
