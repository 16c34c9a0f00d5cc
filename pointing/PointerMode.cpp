/*
 * Converts the pointer mode to and from its stored text, reading and writing it through the
 * settings store; missing or unknown text becomes automatic, so callers of current() get a valid
 * mode.
 */
#include "pointing/PointerMode.h"

#include "platform/Defaults.h"

namespace quillon {

namespace {

const QString kModeSetting = QStringLiteral("pointerMode");

} // namespace

std::optional<PointerMode> PointerMode::fromRawValue(QStringView raw)
{
    if (raw == u"auto")
        return automatic;
    if (raw == u"hold")
        return hold;
    if (raw == u"off")
        return off;
    return std::nullopt;
}

QString PointerMode::rawValue() const
{
    switch (m_value) {
    case automatic:
        return QStringLiteral("auto");
    case hold:
        return QStringLiteral("hold");
    case off:
        return QStringLiteral("off");
    }
    // Reached only if m_value lies outside the enum; each named case returns above.
    return {};
}

PointerMode PointerMode::current()
{
    const auto stored = platform::settings()->string(kModeSetting);
    return stored ? fromRawValue(*stored).value_or(automatic) : PointerMode(automatic);
}

void PointerMode::save(PointerMode mode)
{
    platform::settings()->setString(kModeSetting, mode.rawValue());
}

} // namespace quillon
