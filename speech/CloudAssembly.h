#pragma once
// The final results of a cloud session as transcript segments: Soniox's final tokens rebuilt into
// words, ElevenLabs' committed words taken as they come, then one common step that cuts segments
// at sentence stops and pauses, marks unsure characters, writes Chinese in the chosen script and
// maps the providers' stream times (which skip the silence not sent) onto the recording.

#include "core/Json.h"
#include "speech/TranscriptOutput.h"

#include <optional>
#include <vector>

namespace quillon {

// Stream time → recording time: each anchor pairs the stream time at which sending resumed with
// the recording time it resumed from.
struct StreamTimeline
{
    struct Anchor
    {
        double stream = 0;
        double recording = 0;
    };
    std::vector<Anchor> anchors;
    std::optional<double> firstAudioT;

    double toRecording(double streamTime) const;
};

// One word on its way into a segment.
struct CloudWord
{
    QString text;          // with any leading space the provider gave it
    QString type = "word"; // "spacing" and other kinds contribute their text only
    std::optional<double> start;
    std::optional<double> end;
    std::vector<int> unsure; // character positions inside `text`

    // An ElevenLabs word object ("text", "type", "start", "end").
    static CloudWord fromJson(const JsonObject& object);
};

struct ConfidenceCounts
{
    int tokens = 0;         // final tokens with visible text
    int withConfidence = 0; // of those, the ones that carried a confidence
    int unsureChars = 0;    // letters and digits inside unsure tokens
};

// Soniox's final tokens as words; counts the tokens and names the language most tokens carry.
std::vector<CloudWord> sonioxWords(const JsonArray& tokens, ConfidenceCounts& counts,
                                   std::optional<QString>& language);

// The segments of one session, appended as replies commit.
class CloudAssembly
{
public:
    explicit CloudAssembly(StreamTimeline timeline = {});

    // One committed reply: {"words": [...], "language_code": ...}.
    void ingestReply(const JsonObject& reply);
    void ingestWords(const std::vector<CloudWord>& words, const std::optional<QString>& language);
    // Soniox's stored final tokens, assembled once at the final marker.
    void assembleSonioxFinal(const JsonArray& tokens);

    const std::vector<SpeechSegment>& segments() const { return m_segments; }
    const std::optional<QString>& language() const { return m_language; }
    const ConfidenceCounts& counts() const { return m_counts; }
    StreamTimeline& timeline() { return m_timeline; }

private:
    struct Building
    {
        QString text;
        std::optional<double> start;
        std::vector<int> unsure;
        double lastEnd = 0;
        double previousEnd = 0;
    };
    void flushSegment(Building& building);

    StreamTimeline m_timeline;
    std::vector<SpeechSegment> m_segments;
    std::optional<QString> m_language;
    ConfidenceCounts m_counts;
};

} // namespace quillon
