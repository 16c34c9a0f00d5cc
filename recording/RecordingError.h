#pragma once
// Errors the recording and audio code makes itself: the application's own domain "Quillon", a
// code, and a description that is the interface text of a message key.

#include "core/Result.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

namespace quillon {

class RecordingError : public std::runtime_error
{
public:
    enum Code {
        NoDisplay = 1,
        AudioTrack = 3,
        AudioRead = 4,
        WriteTimeout = 5,
        WriterFailed = 6,
        NoMicrophone = 7,
    };

    static constexpr const char* kDomain = "Quillon";

    // The description is L(messageKey), or empty when there is no key.
    RecordingError(Code code, const QString& messageKey);
    // An error of the platform or a library, passed on with its own description.
    RecordingError(Code code, const QString& messageKey, const QString& description);

    Code code() const { return m_code; }
    const QString& messageKey() const { return m_messageKey; }
    QString description() const { return QString::fromUtf8(what()); }
    // As the rest of the program passes errors on: a kind for the code, the description.
    Error asError() const;

private:
    Code m_code;
    QString m_messageKey;
};

// A recording step without a value: done, or its RecordingError.
class [[nodiscard]] RecordingStatus
{
public:
    RecordingStatus() = default;
    RecordingStatus(RecordingError error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const RecordingError& error() const { return *m_error; }

private:
    std::optional<RecordingError> m_error;
};

} // namespace quillon
