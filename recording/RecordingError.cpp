#include "recording/RecordingError.h"

#include "services/L.h"

namespace quillon {

RecordingError::RecordingError(Code code, const QString& messageKey)
    : RecordingError(code, messageKey, messageKey.isEmpty() ? QString() : L(messageKey))
{
}

RecordingError::RecordingError(Code code, const QString& messageKey, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_code(code)
    , m_messageKey(messageKey)
{
}

} // namespace quillon
