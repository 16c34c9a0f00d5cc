#pragma once
// How a cloud session fails, and the text every failure of one shows. The texts are fixed English
// (they name no vendor: vendor names read "provider"), and no text made here ever holds a query
// string: the ElevenLabs credential travels in the socket address's query.

#include <QString>

namespace quillon {

class CloudFailure
{
public:
    enum class Kind { http, server, timeout, noWords };

    // A refused credential request: provider name, HTTP status (0 when not HTTP), body text.
    static CloudFailure http(QString provider, int status, QString body);
    // An error the provider reported.
    static CloudFailure server(QString provider, QString message);
    // No final answer within the time limit.
    static CloudFailure timeout();
    // A live session whose audio held speech ended without a word: so the replay or the device
    // can still recover them.
    static CloudFailure noWords();

    Kind kind() const { return m_kind; }
    // Not part of the description.
    const QString& provider() const { return m_provider; }
    int status() const { return m_status; }
    // The reply body (http) or the message (server).
    const QString& detail() const { return m_detail; }
    // "Cloud transcription 503: …", "Cloud transcription: …", "Cloud transcription timed out",
    // "Cloud transcription heard speech but returned no words".
    const QString& description() const { return m_description; }

private:
    CloudFailure(Kind kind, QString provider, int status, QString detail);
    Kind m_kind;
    QString m_provider;
    int m_status;
    QString m_detail;
    QString m_description;
};

// Every address in the text without its query and fragment ("wss://host/path?token=…" becomes
// "wss://host/path").
QString withoutQueryStrings(const QString& text);

} // namespace quillon
