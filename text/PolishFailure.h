#pragma once
// The failures of the direct polish, returned as values. The backend polish fails with the
// backend client's own failures instead.

#include <QString>

#include "core/Result.h"
#include "services/UrlError.h"

namespace quillon::TranscriptPolisher {

class Failure
{
public:
    enum class Kind { http, badOutput, noKey, malformedJson, transport };

    // Any status but 200; 0 when the reply was not an HTTP reply.
    static Failure http(int status, QString body);
    // An answer that cannot be read as one polished text per sentence.
    static Failure badOutput(QString text);
    static Failure noKey();
    // JSON that does not parse, in a reply or in the model's answer; the parser's message.
    static Failure malformedJson(QString message);
    // No reply came back; the transport's account of it.
    static Failure transport(const UrlError& error);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    // The body of an http failure, the text of a badOutput one, the parser's message, the
    // transport's account.
    const QString& text() const { return m_text; }

    // The localised text shown for the failure; vendor names in a body are masked.
    QString description() const;

private:
    Failure(Kind kind, int status, QString text);
    Kind m_kind;
    int m_status;
    QString m_text;
};

// What a reader of the direct polish's replies returns.
template<typename T> using Read = quillon::Result<T, Failure>;

} // namespace quillon::TranscriptPolisher
