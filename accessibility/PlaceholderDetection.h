#pragma once
// Whether the value a rich web editor reports is only its placeholder: cheap evidence first
// (value, caret, placeholder attribute), then, only where needed, the caller's class names,
// description and placeholder walk (taken at most once).

#include "accessibility/FieldText.h"

#include <functional>

namespace quillon::AX {

struct PlaceholderEvidence
{
    std::function<std::optional<std::vector<PlaceholderWalkEntry>>()> walk;
    std::function<QStringList()> classes;
    std::function<std::optional<QString>()> description;
};

bool isPlaceholderOnly(const QString& value, qint64 caret,
                       const std::optional<QString>& placeholder,
                       const PlaceholderEvidence& evidence);

// Zero-width characters and every white space removed.
QString compactText(const QString& text);

} // namespace quillon::AX
