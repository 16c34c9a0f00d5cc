#include "platform/sim/SimAccessibility.h"

#include "core/VirtualTime.h"

#include <algorithm>

namespace quillon::platform::sim {

namespace {

// Handles refer to nodes weakly: the scene owns its nodes, and a node's attributes may hold
// handles of its own ancestors.
class SimObjectRef : public AXObjectRef
{
public:
    explicit SimObjectRef(const SimNode& node)
        : node(node)
        , identity(node.get())
    {
    }
    bool sameObject(const AXObjectRef& other) const override
    {
        const auto* sim = dynamic_cast<const SimObjectRef*>(&other);
        return sim && sim->identity == identity;
    }
    std::size_t hash() const override { return std::hash<const void*>()(identity); }

    const std::weak_ptr<SimAXNode> node;
    const void* const identity;
};

bool contains(const std::optional<QRectF>& frame, QPointF point)
{
    return frame && point.x() >= frame->left() && point.x() < frame->right() &&
           point.y() >= frame->top() && point.y() < frame->bottom();
}

} // namespace

SimAccessibility::SimAccessibility()
    : m_systemWide(std::make_shared<SimAXNode>())
{
    m_systemWide->m_attributes.insert("AXRole", QString("AXSystemWide"));
}

SimNode SimAccessibility::addApplication(qint64 pid, double latency)
{
    auto node = std::make_shared<SimAXNode>();
    node->m_pid = pid;
    node->m_attributes.insert("AXRole", QString("AXApplication"));
    std::lock_guard lock(m_lock);
    m_applications.insert(pid, node);
    m_applicationLatency.insert(pid, latency);
    return node;
}

SimNode SimAccessibility::addWindow(const SimNode& application, QRectF frame, const QString& title)
{
    SimNode window = addChild(application, "AXWindow", {{"AXTitle", title}});
    std::lock_guard lock(m_lock);
    window->m_frame = frame;
    m_windowOrder.insert(m_windowOrder.begin(), window);
    return window;
}

SimNode SimAccessibility::addChild(const SimNode& parent, const QString& role,
                                   std::initializer_list<std::pair<QString, AXValue>> attributes)
{
    auto node = std::make_shared<SimAXNode>();
    node->m_attributes.insert("AXRole", role);
    for (const auto& [name, value] : attributes)
        node->m_attributes.insert(name, value);
    std::lock_guard lock(m_lock);
    node->m_pid = parent->m_pid;
    node->m_parent = parent;
    parent->m_children.push_back(node);
    return node;
}

void SimAccessibility::remove(const SimNode& node)
{
    std::lock_guard lock(m_lock);
    node->m_removed = true;
    if (SimNode parent = node->m_parent.lock())
        std::erase(parent->m_children, node);
    std::erase(m_windowOrder, node);
    if (m_focus == node)
        m_focus.reset();
}

void SimAccessibility::raiseWindow(const SimNode& window)
{
    std::lock_guard lock(m_lock);
    std::erase(m_windowOrder, window);
    m_windowOrder.insert(m_windowOrder.begin(), window);
}

void SimAccessibility::setAttribute(const SimNode& node, const QString& name, AXValue value)
{
    std::lock_guard lock(m_lock);
    node->m_attributes.insert(name, std::move(value));
}

void SimAccessibility::setError(const SimNode& node, const QString& name, AXError error)
{
    setAttribute(node, name, error);
}

void SimAccessibility::setSettable(const SimNode& node, const QString& name, bool settable)
{
    std::lock_guard lock(m_lock);
    if (settable)
        node->m_settable.insert(name);
    else
        node->m_settable.remove(name);
}

void SimAccessibility::setSetError(const SimNode& node, AXError error, const QString& name)
{
    std::lock_guard lock(m_lock);
    if (name.isEmpty())
        node->m_setError = error;
    else
        node->m_setErrorByName.insert(name, error);
}

void SimAccessibility::setFrame(const SimNode& node, QRectF frame)
{
    std::lock_guard lock(m_lock);
    node->m_frame = frame;
}

void SimAccessibility::setParameterized(
    const SimNode& node, QStringList names,
    std::function<AXResult<AXValue>(const QString&, const AXValue&)> handler)
{
    std::lock_guard lock(m_lock);
    node->m_parameterizedNames = std::move(names);
    node->m_parameterized = std::move(handler);
}

void SimAccessibility::setLatency(const SimNode& node, double seconds)
{
    std::lock_guard lock(m_lock);
    node->m_latency = seconds;
}

void SimAccessibility::setApplicationLatency(qint64 pid, double seconds)
{
    std::lock_guard lock(m_lock);
    m_applicationLatency.insert(pid, seconds);
}

void SimAccessibility::setAttributeLatency(const SimNode& node, const QString& name, double seconds)
{
    std::lock_guard lock(m_lock);
    node->m_attributeLatency.insert(name, seconds);
}

void SimAccessibility::setBatchMode(const SimNode& node, SimAXNode::BatchMode mode,
                                    AXError callError)
{
    std::lock_guard lock(m_lock);
    node->m_batchMode = mode;
    node->m_batchError = callError;
}

void SimAccessibility::setFocus(const SimNode& node)
{
    {
        std::lock_guard lock(m_lock);
        m_focus = node;
    }
    notifyFocus(node);
}

void SimAccessibility::clearFocus()
{
    std::lock_guard lock(m_lock);
    m_focus.reset();
}

void SimAccessibility::setTrusted(bool trusted)
{
    std::lock_guard lock(m_lock);
    m_trusted = trusted;
}

void SimAccessibility::setScreenReaderRunning(bool running)
{
    std::lock_guard lock(m_lock);
    m_screenReader = running;
}

AXElement SimAccessibility::handle(const SimNode& node) const
{
    return node ? AXElement(std::make_shared<SimObjectRef>(node)) : AXElement();
}

SimNode SimAccessibility::nodeOf(const AXElement& element) const
{
    const auto* ref = element.objectAs<SimObjectRef>();
    return ref ? ref->node.lock() : nullptr;
}

SimNode SimAccessibility::applicationNode(qint64 pid) const
{
    std::lock_guard lock(m_lock);
    return m_applications.value(pid);
}

std::vector<SimAXCall> SimAccessibility::calls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

int SimAccessibility::reads(const SimNode& node, const QString& name) const
{
    std::lock_guard lock(m_lock);
    int count = 0;
    for (const SimAXCall& call : m_calls) {
        if (call.node != node)
            continue;
        if (call.kind == SimAXCall::Kind::copy && call.name == name)
            ++count;
        else if (call.kind == SimAXCall::Kind::batch && call.name.split(',').contains(name))
            ++count;
    }
    return count;
}

int SimAccessibility::calls(const SimNode& node, SimAXCall::Kind kind) const
{
    std::lock_guard lock(m_lock);
    return int(std::count_if(m_calls.cbegin(), m_calls.cend(), [&](const SimAXCall& call) {
        return call.node == node && call.kind == kind;
    }));
}

void SimAccessibility::clearCalls()
{
    std::lock_guard lock(m_lock);
    m_calls.clear();
}

bool SimAccessibility::isProcessTrusted() const
{
    std::lock_guard lock(m_lock);
    return m_trusted;
}

bool SimAccessibility::screenReaderRunning() const
{
    std::lock_guard lock(m_lock);
    return m_screenReader;
}

AXElement SimAccessibility::systemWide()
{
    return handle(m_systemWide);
}

AXElement SimAccessibility::application(qint64 pid)
{
    std::lock_guard lock(m_lock);
    SimNode node = m_applications.value(pid);
    if (!node) {
        // No such process: a handle whose every call fails, as for a process that has gone.
        node = std::make_shared<SimAXNode>();
        node->m_pid = pid;
        node->m_removed = true;
        m_goneApplications.push_back(node);
    }
    return handle(node);
}

SimAccessibility::Admission SimAccessibility::admit(const AXElement& element, SimAXCall::Kind kind,
                                                    const QString& name)
{
    Admission admission;
    admission.node = nodeOf(element);
    const double timeout = effectiveTimeout(element);
    std::lock_guard lock(m_lock);
    m_calls.push_back({admission.node, kind, name, timeout});
    if (!admission.node || admission.node->m_removed) {
        admission.error = AXError::invalidElement;
        return admission;
    }
    double latency = admission.node->m_latency.value_or(
        admission.node == m_systemWide ? 0 : m_applicationLatency.value(admission.node->m_pid));
    if (kind == SimAXCall::Kind::copy)
        latency = admission.node->m_attributeLatency.value(name, latency);
    if (latency > timeout) {
        admission.error = AXError::cannotComplete;
        admission.cost = timeout;
    } else {
        admission.cost = latency;
    }
    return admission;
}

void SimAccessibility::charge(double seconds)
{
    if (VirtualTime* time = VirtualTime::installed(); time && seconds > 0)
        time->advance(seconds);
}

std::vector<SimNode> SimAccessibility::windowsLocked(const SimNode& application) const
{
    std::vector<SimNode> windows;
    for (const SimNode& child : application->m_children) {
        const AXValue role = child->m_attributes.value("AXRole");
        if (const QString* text = valueAs<QString>(role); text && *text == "AXWindow")
            windows.push_back(child);
    }
    return windows;
}

// Explicit attributes win; the structural ones are derived from the tree when not set.
AXValue SimAccessibility::readLocked(const SimNode& node, const QString& name) const
{
    if (auto found = node->m_attributes.constFind(name); found != node->m_attributes.cend())
        return *found;
    auto list = [this](const std::vector<SimNode>& nodes) {
        AXElementList elements;
        for (const SimNode& each : nodes)
            elements.append(handle(each));
        return elements;
    };
    if (name == "AXChildren")
        return list(node->m_children);
    if (name == "AXParent") {
        if (SimNode parent = node->m_parent.lock())
            return handle(parent);
        return AXError::noValue;
    }
    if (name == "AXPosition" && node->m_frame)
        return node->m_frame->topLeft();
    if (name == "AXSize" && node->m_frame)
        return node->m_frame->size();
    if (name == "AXFocusedUIElement") {
        if (m_focus && !m_focus->m_removed &&
            (node == m_systemWide || node->m_pid == m_focus->m_pid))
            return handle(m_focus);
        return AXError::noValue;
    }
    if (name == "AXWindows" && !node->m_parent.lock() && node != m_systemWide)
        return list(windowsLocked(node));
    if (name == "AXWindow" || name == "AXFocusedWindow" || name == "AXMainWindow") {
        SimNode window;
        if (name == "AXWindow") {
            for (SimNode up = node->m_parent.lock(); up; up = up->m_parent.lock()) {
                if (!up->m_parent.lock())
                    break;
                window = up;
            }
        } else if (!node->m_parent.lock()) {
            for (const SimNode& each : m_windowOrder) {
                if (each->m_pid == node->m_pid) {
                    window = each;
                    break;
                }
            }
        }
        if (window)
            return handle(window);
        return AXError::noValue;
    }
    return AXError::attributeUnsupported;
}

AXResult<AXValue> SimAccessibility::copyAttribute(const AXElement& element, const QString& name)
{
    Admission admission = admit(element, SimAXCall::Kind::copy, name);
    AXResult<AXValue> result{admission.error, {}};
    if (admission.error == AXError::success) {
        std::lock_guard lock(m_lock);
        result.value = readLocked(admission.node, name);
        if (const AXError* error = valueAs<AXError>(result.value)) {
            result.error = *error;
            result.value = {};
        }
    }
    charge(admission.cost);
    return result;
}

AXBatch SimAccessibility::copyAttributes(const AXElement& element, const QStringList& names)
{
    Admission admission = admit(element, SimAXCall::Kind::batch, names.join(','));
    AXBatch batch{admission.error, {}};
    if (admission.error == AXError::success) {
        std::lock_guard lock(m_lock);
        switch (admission.node->m_batchMode) {
        case SimAXNode::BatchMode::callError:
            batch.error = admission.node->m_batchError;
            break;
        case SimAXNode::BatchMode::wrongCount:
            for (qsizetype i = 0; i + 1 < names.size(); ++i)
                batch.values.push_back(readLocked(admission.node, names[i]));
            break;
        case SimAXNode::BatchMode::perSlot:
            for (const QString& name : names)
                batch.values.push_back(readLocked(admission.node, name));
            break;
        }
    }
    charge(admission.cost);
    return batch;
}

AXResult<QStringList> SimAccessibility::attributeNames(const AXElement& element)
{
    Admission admission = admit(element, SimAXCall::Kind::names, {});
    AXResult<QStringList> result{admission.error, {}};
    if (admission.error == AXError::success) {
        std::lock_guard lock(m_lock);
        result.value = admission.node->m_attributes.keys();
        for (const char* structural : {"AXChildren", "AXParent"})
            if (!result.value.contains(structural))
                result.value.append(structural);
        if (admission.node->m_frame)
            result.value << "AXPosition"
                         << "AXSize";
        result.value.sort();
    }
    charge(admission.cost);
    return result;
}

AXResult<QStringList> SimAccessibility::parameterizedAttributeNames(const AXElement& element)
{
    Admission admission = admit(element, SimAXCall::Kind::parameterizedNames, {});
    AXResult<QStringList> result{admission.error, {}};
    if (admission.error == AXError::success) {
        std::lock_guard lock(m_lock);
        result.value = admission.node->m_parameterizedNames;
    }
    charge(admission.cost);
    return result;
}

AXResult<AXValue> SimAccessibility::copyParameterized(const AXElement& element, const QString& name,
                                                      const AXValue& parameter)
{
    Admission admission = admit(element, SimAXCall::Kind::parameterized, name);
    AXResult<AXValue> result{admission.error, {}};
    if (admission.error == AXError::success) {
        std::function<AXResult<AXValue>(const QString&, const AXValue&)> handler;
        AXValue value;
        {
            std::lock_guard lock(m_lock);
            handler = admission.node->m_parameterized;
            value = readLocked(admission.node, "AXValue");
        }
        if (handler) {
            result = handler(name, parameter);
        } else if (name == "AXStringForRange") {
            // The element's own text, cut in UTF-16 units.
            const QString* text = valueAs<QString>(value);
            const AXRange* range = valueAs<AXRange>(parameter);
            if (!text || !range)
                result.error = AXError::illegalArgument;
            else if (range->location < 0 || range->length < 0 ||
                     range->location + range->length > text->size())
                result.error = AXError::illegalArgument;
            else
                result.value = text->mid(range->location, range->length);
        } else {
            result.error = AXError::parameterizedAttributeUnsupported;
        }
    }
    charge(admission.cost);
    return result;
}

AXResult<bool> SimAccessibility::isSettable(const AXElement& element, const QString& name)
{
    Admission admission = admit(element, SimAXCall::Kind::settable, name);
    AXResult<bool> result{admission.error, false};
    if (admission.error == AXError::success) {
        std::lock_guard lock(m_lock);
        result.value = admission.node->m_settable.contains(name);
    }
    charge(admission.cost);
    return result;
}

AXError SimAccessibility::setAttribute(const AXElement& element, const QString& name,
                                       const AXValue& value)
{
    Admission admission = admit(element, SimAXCall::Kind::set, name);
    AXError error = admission.error;
    if (error == AXError::success) {
        std::lock_guard lock(m_lock);
        error = admission.node->m_setErrorByName.value(name, admission.node->m_setError);
        if (error == AXError::success)
            admission.node->m_attributes.insert(name, value);
    }
    charge(admission.cost);
    return error;
}

AXResult<qint64> SimAccessibility::attributeValueCount(const AXElement& element,
                                                       const QString& name)
{
    Admission admission = admit(element, SimAXCall::Kind::count, name);
    AXResult<qint64> result{admission.error, 0};
    if (admission.error == AXError::success) {
        std::lock_guard lock(m_lock);
        const AXValue value = readLocked(admission.node, name);
        if (const AXError* error = valueAs<AXError>(value))
            result.error = *error;
        else if (const AXElementList* list = valueAs<AXElementList>(value))
            result.value = list->size();
        else if (const QStringList* strings = valueAs<QStringList>(value))
            result.value = strings->size();
        else
            result.error = AXError::illegalArgument;
    }
    charge(admission.cost);
    return result;
}

AXResult<qint64> SimAccessibility::pid(const AXElement& element)
{
    const SimNode node = nodeOf(element);
    std::lock_guard lock(m_lock);
    m_calls.push_back({node, SimAXCall::Kind::pid, {}, 0});
    if (!node || node->m_removed || node == m_systemWide)
        return {AXError::invalidElement, 0};
    return {AXError::success, node->m_pid};
}

SimNode SimAccessibility::deepestAtLocked(const SimNode& node, QPointF point) const
{
    // Later children are drawn over earlier ones.
    for (auto child = node->m_children.rbegin(); child != node->m_children.rend(); ++child) {
        if (contains((*child)->m_frame, point))
            return deepestAtLocked(*child, point);
    }
    return node;
}

AXResult<AXElement> SimAccessibility::elementAtPosition(const AXElement& element, QPointF point)
{
    Admission admission = admit(element, SimAXCall::Kind::atPosition, {});
    AXResult<AXElement> result{admission.error, {}};
    if (admission.error == AXError::success) {
        std::lock_guard lock(m_lock);
        result.error = AXError::noValue;
        for (const SimNode& window : m_windowOrder) {
            const bool asked =
                admission.node == m_systemWide || window->m_pid == admission.node->m_pid;
            if (asked && contains(window->m_frame, point)) {
                result = {AXError::success, handle(deepestAtLocked(window, point))};
                break;
            }
        }
    }
    charge(admission.cost);
    return result;
}

int SimAccessibility::addFocusObserver(FocusObserver observer)
{
    std::lock_guard lock(m_lock);
    m_focusObservers.insert(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void SimAccessibility::removeFocusObserver(int token)
{
    std::lock_guard lock(m_lock);
    m_focusObservers.remove(token);
}

void SimAccessibility::notifyFocus(const SimNode& node)
{
    std::vector<FocusObserver> observers;
    {
        std::lock_guard lock(m_lock);
        for (const FocusObserver& observer : std::as_const(m_focusObservers))
            observers.push_back(observer);
    }
    const AXElement focused = handle(node);
    for (const FocusObserver& observer : observers)
        observer(focused);
}

} // namespace quillon::platform::sim
