/*
 * Builds a recording error from a code and its texts, and turns it into the program-wide Error,
 * which carries the description but not the message key.
 */
#include "recording/RecordingError.h"

#include "services/L.h"

namespace quillon {

RecordingError::RecordingError(Code code, const QString& messageKey)
    : RecordingError(code, messageKey, messageKey.isEmpty() ? QString() : L(messageKey))
{
}

RecordingError::RecordingError(Code code, const QString& messageKey, const QString& description)
    : m_code(code)
    , m_texts(std::make_shared<const Texts>(Texts{messageKey, description}))
{
}

Error RecordingError::asError() const
{
    // WriteTimeout, for example, gives TimedOut, while DiskFull leaves the switch and gives
    // Unwritable, as would a value outside the enum.
    const auto kind = [this] {
        switch (m_code) {
        case NoDisplay:
        case NoMicrophone:
            return ErrorKind::NotFound;
        case AudioTrack:
            return ErrorKind::Malformed;
        case AudioRead:
            return ErrorKind::Unreadable;
        case WriteTimeout:
            return ErrorKind::TimedOut;
        case WriterFailed:
        case DiskFull:
            break;
        }
        return ErrorKind::Unwritable;
    };
    return {kind(), description()};
}

} // namespace quillon
