#pragma once
// Errors the recording and audio code makes itself: the application's own domain "Quillon", a
// code, and a description that is the interface text of a message key.

#include "core/Result.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace quillon {

class RecordingError
{
public:
    enum Code {
        NoDisplay = 1,
        AudioTrack = 3,
        AudioRead = 4,
        WriteTimeout = 5,
        WriterFailed = 6,
        NoMicrophone = 7,
        // The file system has no room left for the recording.
        DiskFull = 8,
    };

    static constexpr const char* kDomain = "Quillon";

    // The description is L(messageKey), or empty when there is no key.
    RecordingError(Code code, const QString& messageKey);
    // An error of the platform or a library, passed on with its own description.
    RecordingError(Code code, const QString& messageKey, const QString& description);

    Code code() const { return m_code; }
    const QString& messageKey() const { return m_texts->messageKey; }
    const QString& description() const { return m_texts->description; }
    // As the rest of the program passes errors on: a kind for the code, the description.
    Error asError() const;

private:
    Code m_code;
    // Shared and never changed, so copies are cheap; held this way also because g++ 12 misreads
    // two strings moved inside the optional of a task's outcome as used uninitialised.
    struct Texts
    {
        QString messageKey;
        QString description;
    };
    std::shared_ptr<const Texts> m_texts;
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
