#pragma once
// "--replay FILE" and "--cloud-stream FILE [PACE] [--json PATH] [--soniox JSON] [--tokens]
// [--provider soniox|elevenlabs] [--screen-text PATH]": a file through a cloud session, with what
// came back and how fast on standard output.

#include "core/Json.h"
#include "core/Task.h"
#include "diagnostics/support/Arguments.h"
#include "speech/CloudProvider.h"

#include <optional>
#include <variant>

namespace quillon::diagnostics {

struct CloudStreamOptions
{
    QString file;
    double pace = 1.0;
    std::optional<QString> reportPath;
    JsonObject sonioxOverrides;
    bool keepTokens = false;
    std::optional<CloudProvider> provider;
    std::optional<QString> screenTextPath;
};

// The options, or the message of a bad "--soniox" or "--provider" value.
std::variant<CloudStreamOptions, QString> parseCloudStreamOptions(const Arguments& arguments);

// The line "--cloud-stream" writes to standard error first.
QString vocabularyLine(const Arguments& arguments);

// Coroutines take their arguments by value: the frame keeps its own copy.
Task<int> runReplay(Arguments arguments);
// Status 1 for a bad option, 0 after the run whatever it found.
Task<int> runCloudStream(Arguments arguments);

} // namespace quillon::diagnostics
