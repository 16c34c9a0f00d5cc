/*
 * Implements the element handle's time-out and equality, and picks the desktop's accessibility
 * implementation.
 */
#include "platform/Accessibility.h"

#include "platform/linux/AtspiAccessibility.h"
#include "platform/sim/SimAccessibility.h"

namespace quillon::platform {

AXElement::AXElement(std::shared_ptr<const AXObjectRef> object)
    : m_object(std::move(object))
{
}

void AXElement::setMessagingTimeout(double seconds)
{
    // Copies of a handle share this atomic, so they all see the change; a negative value reads
    // back as none.
    m_timeout->store(seconds);
}

std::optional<double> AXElement::messagingTimeout() const
{
    const double seconds = m_timeout->load();
    if (seconds < 0)
        return std::nullopt;
    return seconds;
}

bool AXElement::operator==(const AXElement& other) const
{
    // Two null handles are equal, and a null one never equals a real one.
    if (!m_object || !other.m_object)
        return !m_object && !other.m_object;
    return m_object->sameObject(*other.m_object);
}

double effectiveTimeout(const AXElement& element)
{
    return element.messagingTimeout().value_or(Accessibility::kSystemWideTimeout);
}

Accessibility& accessibility()
{
    return selectFacility<Accessibility, sim::SimAccessibility, AtspiAccessibility>();
}

} // namespace quillon::platform
