#pragma once
// The focused element with facts read lazily (each at most once, only when asked), and the fixed
// table that turns facts into whether the focus takes typed text.

#include "accessibility/AX.h"
#include "accessibility/InputFocus.h"

namespace quillon::AX {

// One per look at the focus; not for concurrent use.
class FocusElement : public FocusFacts
{
public:
    explicit FocusElement(AXElement element);
    const AXElement& element() const { return m_element; }

    std::optional<QString> role() override;
    std::optional<QString> subrole() override;
    bool isProtected() override;
    bool valueSettable() override;
    bool editableAncestor() override;
    bool selectedRange() override;
    bool replacesText() override;
    bool inWebArea() override;
    qint64 childCount() override;
    bool chromium() override;

private:
    struct Basics
    {
        std::optional<QString> role;
        std::optional<QString> subrole;
        bool isProtected = false;
    };
    const Basics& basics();

    AXElement m_element;
    std::optional<Basics> m_basics;
    std::optional<bool> m_valueSettable;
    std::optional<bool> m_editableAncestor;
    std::optional<bool> m_selectedRange;
    std::optional<bool> m_replacesText;
    std::optional<bool> m_inWebArea;
    std::optional<qint64> m_childCount;
    std::optional<bool> m_chromium;
};

struct FocusClass
{
    InputFocusState state;
    QString reason;
    bool operator==(const FocusClass&) const = default;
};

// The first matching row decides; facts are asked only as rows need them.
FocusClass classifyFocus(FocusFacts& facts, bool terminal);

} // namespace quillon::AX
