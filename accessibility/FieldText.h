#pragma once
// Two time-boxed readers of another application's text field: the walk over a rich web editor's
// descendants for the static texts drawn as its placeholder, and the whole text of a field
// (never of a secure one, never past the caller's length).

#include "accessibility/AX.h"

namespace quillon::AX {

struct PlaceholderWalkEntry
{
    QString text;
    bool editable = false;
    bool placeholder = false;
    bool operator==(const PlaceholderWalkEntry&) const = default;
};

struct PlaceholderWalk
{
    std::optional<std::vector<PlaceholderWalkEntry>> entries;
    QString label; // "finished", "timeout" or "error"
};

// At most 0.12 s and 40 elements; the field's time-out is put back to 0.3 s.
PlaceholderWalk placeholderWalk(AXElement field);

// None for a secure or protected field and for one longer than the maximum (UTF-16 units); the
// character count is compared before the value is copied. A given time-out is put back to 0.3 s.
std::optional<QString> fieldText(AXElement element, qint64 maximum,
                                 std::optional<double> timeout = std::nullopt);

bool isSecureRole(const std::optional<QString>& role, const std::optional<QString>& subrole);

} // namespace quillon::AX
