#pragma once
// Errors the recording and audio code makes itself: the application's own domain "Quillon", a
// code, and a description that is the interface text of a message key.

#include <QString>

#include <stdexcept>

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

private:
    Code m_code;
    QString m_messageKey;
};

} // namespace quillon
