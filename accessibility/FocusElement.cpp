#include "accessibility/FocusElement.h"

#include "accessibility/WebAccessibility.h"

namespace quillon::AX {

namespace {

constexpr int kWebAreaParentLimit = 40;
const QString kSecureTextField = QStringLiteral("AXSecureTextField");

} // namespace

FocusElement::FocusElement(AXElement element)
    : m_element(std::move(element))
{
}

const FocusElement::Basics& FocusElement::basics()
{
    if (m_basics)
        return *m_basics;
    Basics read;
    const QStringList names = {"AXRole", "AXSubrole", protectedContentAttribute()};
    const platform::AXBatch batch = api().copyAttributes(m_element, names);
    if (batch.error == AXError::cannotComplete) {
        // Not answering: nothing more is asked.
    } else if (batch.error == AXError::success && batch.values.size() == 3) {
        read.role = stringValue(batch.values[0]);
        read.subrole = stringValue(batch.values[1]);
        read.isProtected = boolValue(batch.values[2]).value_or(false);
    } else {
        read.role = stringAttribute(m_element, "AXRole");
        read.subrole = stringAttribute(m_element, "AXSubrole");
        read.isProtected = boolAttribute(m_element, protectedContentAttribute()) == true;
    }
    m_basics = read;
    return *m_basics;
}

std::optional<QString> FocusElement::role()
{
    return basics().role;
}

std::optional<QString> FocusElement::subrole()
{
    return basics().subrole;
}

bool FocusElement::isProtected()
{
    return basics().isProtected;
}

bool FocusElement::valueSettable()
{
    if (!m_valueSettable) {
        const platform::AXResult<bool> read = api().isSettable(m_element, "AXValue");
        m_valueSettable = read.ok() && read.value;
    }
    return *m_valueSettable;
}

bool FocusElement::editableAncestor()
{
    if (!m_editableAncestor)
        m_editableAncestor = attribute(m_element, editableAncestorAttribute()).has_value();
    return *m_editableAncestor;
}

bool FocusElement::selectedRange()
{
    if (!m_selectedRange)
        m_selectedRange = attribute(m_element, "AXSelectedTextRange").has_value();
    return *m_selectedRange;
}

bool FocusElement::replacesText()
{
    if (!m_replacesText) {
        const platform::AXResult<QStringList> names = api().parameterizedAttributeNames(m_element);
        m_replacesText =
            names.ok() && InputFocus::supportsTextReplacement(names.value, selectedRange());
    }
    return *m_replacesText;
}

bool FocusElement::inWebArea()
{
    if (!m_inWebArea) {
        m_inWebArea = false;
        std::optional<AXElement> parent = elementAttribute(m_element, "AXParent");
        for (int climbed = 0; parent && climbed < kWebAreaParentLimit; ++climbed) {
            if (stringAttribute(*parent, "AXRole") == u"AXWebArea") {
                m_inWebArea = true;
                break;
            }
            parent = elementAttribute(*parent, "AXParent");
        }
    }
    return *m_inWebArea;
}

qint64 FocusElement::childCount()
{
    if (!m_childCount) {
        const platform::AXResult<qint64> count = api().attributeValueCount(m_element, "AXChildren");
        m_childCount = count.ok() ? count.value : 0;
    }
    return *m_childCount;
}

bool FocusElement::chromium()
{
    if (!m_chromium)
        m_chromium = isChromiumOrElectronPID(pidOf(m_element).value_or(0));
    return *m_chromium;
}

FocusClass classifyFocus(FocusFacts& facts, bool terminal)
{
    const std::optional<QString> role = facts.role();
    if (role == kSecureTextField || facts.subrole() == kSecureTextField || facts.isProtected())
        return {InputFocusState::notInput, "secure"};
    if (terminal)
        return {InputFocusState::input, "terminal"};
    if (!role || role->isEmpty())
        return {InputFocusState::unknown, "no_role"};
    if (InputFocus::textRoles().contains(*role)) {
        if (facts.valueSettable() || facts.editableAncestor())
            return {InputFocusState::input, "text"};
        return {InputFocusState::notInput, "read_only"};
    }
    if (facts.editableAncestor())
        return {InputFocusState::input, "editable"};
    if (InputFocus::controlRoles().contains(*role))
        return {InputFocusState::notInput, "control"};
    if (*role == u"AXWebArea") {
        if (facts.childCount() > 0)
            return {InputFocusState::notInput, "web_page"};
        return {InputFocusState::unknown, "web_empty"};
    }
    if (facts.inWebArea())
        return {InputFocusState::notInput, "web_page"};
    if (InputFocus::opaqueRoles().contains(*role))
        return {InputFocusState::unknown, "opaque"};
    if (facts.valueSettable() && facts.selectedRange() && !facts.chromium())
        return {InputFocusState::input, "custom_text"};
    if (facts.replacesText() && !facts.chromium())
        return {InputFocusState::input, "replace_text"};
    if (InputFocus::canvasRoles().contains(*role))
        return {InputFocusState::notInput, "canvas"};
    if (InputFocus::containerRoles().contains(*role))
        return {InputFocusState::unknown, "opaque"};
    return {InputFocusState::notInput, "other"};
}

} // namespace quillon::AX
