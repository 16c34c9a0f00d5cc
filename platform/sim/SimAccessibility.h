#pragma once
// A scriptable accessibility desktop: applications by pid with element trees, per-attribute values
// or errors, settable and parameterised attributes, z-ordered windows for element-at-point, and
// a latency model. A call costs its element's latency; one slower than the handle's time-out
// answers "cannot complete" and costs exactly the time-out. While a VirtualTime is installed the
// cost advances it, so budgets and deadlines are deterministic; on the real clock nothing waits.
// Trees change over time through the setters (posted on the virtual executors by tests). Every
// call is logged and counted per element and attribute, so tests can prove reads stay lazy.

#include "platform/Accessibility.h"

#include <QHash>
#include <QSet>

#include <limits>
#include <mutex>

namespace quillon::platform::sim {

class SimAXNode;
using SimNode = std::shared_ptr<SimAXNode>;

class SimAXNode
{
public:
    enum class BatchMode { perSlot, callError, wrongCount };

private:
    friend class SimAccessibility;
    qint64 m_pid = 0;
    QHash<QString, AXValue> m_attributes; // an AXError value is that attribute's read error
    QSet<QString> m_settable;
    QStringList m_parameterizedNames;
    std::function<AXResult<AXValue>(const QString&, const AXValue&)> m_parameterized;
    std::vector<SimNode> m_children;
    std::weak_ptr<SimAXNode> m_parent;
    std::optional<QRectF> m_frame;
    std::optional<double> m_latency;           // else the application's
    QHash<QString, double> m_attributeLatency; // single reads of these names, instead
    BatchMode m_batchMode = BatchMode::perSlot;
    AXError m_batchError = AXError::failure;
    AXError m_setError = AXError::success;    // the answer of every set on this element
    QHash<QString, AXError> m_setErrorByName; // instead, for these attributes
    bool m_removed = false;
};

struct SimAXCall
{
    enum class Kind {
        copy,
        batch,
        names,
        parameterizedNames,
        parameterized,
        settable,
        set,
        count,
        atPosition,
        pid
    };
    SimNode node;
    Kind kind;
    QString name; // the attribute, or the batched names joined by ","
    double timeout = 0;
};

class SimAccessibility : public Accessibility
{
public:
    static constexpr double kHangs = std::numeric_limits<double>::infinity();

    SimAccessibility();

    // Scene building. An application node has role "AXApplication"; windows are its children
    // with role "AXWindow" and take the front of the window order when added.
    SimNode addApplication(qint64 pid, double latency = 0);
    SimNode addWindow(const SimNode& application, QRectF frame, const QString& title = {});
    SimNode addChild(const SimNode& parent, const QString& role,
                     std::initializer_list<std::pair<QString, AXValue>> attributes = {});
    // Later calls on its handles answer "invalid element". The scene owns its nodes; handles
    // do not keep them alive.
    void remove(const SimNode& node);
    void raiseWindow(const SimNode& window);

    void setAttribute(const SimNode& node, const QString& name, AXValue value);
    void setError(const SimNode& node, const QString& name, AXError error);
    void setSettable(const SimNode& node, const QString& name, bool settable = true);
    // What sets answer: of every attribute, or of the one named.
    void setSetError(const SimNode& node, AXError error, const QString& name = {});
    void setFrame(const SimNode& node, QRectF frame);
    void
    setParameterized(const SimNode& node, QStringList names,
                     std::function<AXResult<AXValue>(const QString&, const AXValue&)> handler = {});
    void setLatency(const SimNode& node, double seconds);
    void setApplicationLatency(qint64 pid, double seconds);
    // A single read of this attribute takes this long (an expensive value, say).
    void setAttributeLatency(const SimNode& node, const QString& name, double seconds);
    void setBatchMode(const SimNode& node, SimAXNode::BatchMode mode,
                      AXError callError = AXError::failure);
    // Focus: the system-wide and the owning application's "AXFocusedUIElement"; observers hear it.
    void setFocus(const SimNode& node);
    void clearFocus();
    void setTrusted(bool trusted);
    void setScreenReaderRunning(bool running);

    AXElement handle(const SimNode& node) const; // a fresh handle without a time-out
    SimNode nodeOf(const AXElement& element) const;
    SimNode applicationNode(qint64 pid) const;

    // The log of calls and the count of calls that asked for one attribute of one element
    // (a batched read counts once for each name in it).
    std::vector<SimAXCall> calls() const;
    int reads(const SimNode& node, const QString& name) const;
    int calls(const SimNode& node, SimAXCall::Kind kind) const;
    void clearCalls();

    bool isProcessTrusted() const override;
    bool screenReaderRunning() const override;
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
    AXResult<qint64> attributeValueCount(const AXElement& element, const QString& name) override;
    AXResult<qint64> pid(const AXElement& element) override;
    AXResult<AXElement> elementAtPosition(const AXElement& element, QPointF point) override;
    int addFocusObserver(FocusObserver observer) override;
    void removeFocusObserver(int token) override;

private:
    // Under m_lock: logs the call and decides whether it completes; the cost is charged after
    // the lock is released.
    struct Admission
    {
        SimNode node;
        AXError error = AXError::success;
        double cost = 0;
    };
    Admission admit(const AXElement& element, SimAXCall::Kind kind, const QString& name);
    static void charge(double seconds);
    AXValue readLocked(const SimNode& node, const QString& name) const;
    std::vector<SimNode> windowsLocked(const SimNode& application) const;
    SimNode deepestAtLocked(const SimNode& node, QPointF point) const;
    void notifyFocus(const SimNode& node);

    mutable std::mutex m_lock; // guards everything below and every node's members
    SimNode m_systemWide;
    QHash<qint64, SimNode> m_applications;
    QHash<qint64, double> m_applicationLatency;
    std::vector<SimNode> m_windowOrder;      // front first
    std::vector<SimNode> m_goneApplications; // the handles of processes that do not exist
    SimNode m_focus;
    bool m_trusted = true;
    bool m_screenReader = false;
    std::vector<SimAXCall> m_calls;
    QHash<int, FocusObserver> m_focusObservers;
    int m_nextObserver = 1;
};

} // namespace quillon::platform::sim
