#pragma once
// "--polish-input FOLDER": what the polish of a stored recording would be given — the transcript's
// sentences and the screen text around them, with and without the screen filter — printed as one
// compact JSON object. The session loading is shared with the polish timing commands.

#include "speech/TranscriptOutput.h"
#include "session/ScreenParts.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::diagnostics {

struct PolishSession
{
    TranscriptOutput transcript;
    // Each segment's raw text where it has one, else its text.
    QStringList sentences;
    TranscriptPolisher::ScreenParts parts;
};

// None when "transcript.json" cannot be read or decoded. Missing or broken events and unreadable
// shot texts only make the screen text poorer.
std::optional<PolishSession> readPolishSession(const QString& folder);

// The object "--polish-input" prints.
JsonObject polishInput(const PolishSession& session);
// Prints the object (or the unreadable-transcript line); gives the exit status.
int runPolishInput(const QString& folder);

} // namespace quillon::diagnostics
