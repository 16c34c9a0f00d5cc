#pragma once
// A scripted speech recogniser for the simulated desktop: whatever a recording says, it hears
// the words its script gives, or fails as the script says. The command-line scenes transcribe
// their recordings with it.

#include "core/Result.h"

#include <QString>

#include <optional>

namespace quillon::platform::sim {

class SimSpeechRecognizer
{
public:
    struct Script
    {
        // What is heard; none or empty when nothing is said.
        std::optional<QString> text;
        // The failure instead of words, as a recogniser describes it.
        std::optional<QString> error;
    };

    explicit SimSpeechRecognizer(Script script)
        : m_script(std::move(script))
    {
    }

    // The words heard in the recording; an error when the script fails or there is no recording.
    Result<QString> recognise(const QString& recording) const;

private:
    Script m_script;
};

} // namespace quillon::platform::sim
