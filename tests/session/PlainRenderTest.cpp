/*
 * Checks how SessionWriter::renderPlain joins segments into text, and how paragraph breaks, the
 * recorded tone and a stored setting change it. The fixture puts an in-memory settings store in
 * force for each test, so a switch set on m_store reaches the renderer without being passed to it.
 */
#include "session/SessionWriter.h"

#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

class PlainRender : public testing::Test
{
protected:
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    // Has to be declared after m_store, which it is built from.
    platform::ScopedSettings m_scoped{m_store};

    static TranscriptOutput transcript(std::vector<SpeechSegment> segments)
    {
        TranscriptOutput output;
        output.model = "cloud-c2";
        output.segments = std::move(segments);
        return output;
    }
};

} // namespace

TEST_F(PlainRender, ParagraphsSeparatedByABlankLine)
{
    TranscriptOutput output = transcript({{.start = 0, .end = 1, .text = "First point."},
                                          {.start = 1.2, .end = 2, .text = "Second point."}});
    EXPECT_EQ(SessionWriter::renderPlain(output), "First point. Second point.\n");
    // A break is the index of the segment that opens a new paragraph; 1 is the second segment.
    output.paragraphBreaks = std::vector<int>{1};
    EXPECT_EQ(SessionWriter::renderPlain(output), "First point.\n\nSecond point.\n");
}

TEST_F(PlainRender, TheRecordedToneShapesTheText)
{
    TranscriptOutput output = transcript({{.start = 0, .end = 1, .text = "Sounds good. See you."}});
    output.tone = "very_casual";
    // Only the last period goes; the one between the sentences stays.
    EXPECT_EQ(SessionWriter::renderPlain(output), "sounds good. see you\n");
    // A short sentence loses its period unless the tone is formal or the switch is off.
    output.segments = {{.start = 0, .end = 1, .text = "Sounds good."}};
    output.tone = "formal";
    EXPECT_EQ(SessionWriter::renderPlain(output), "Sounds good.\n");
    output.tone = "shout"; // unknown: as a recording without a tone
    EXPECT_EQ(SessionWriter::renderPlain(output), "Sounds good\n");
    // The tone is still the unknown one here, so the switch alone brings the period back.
    m_store->setBool("dropFinalPeriod", false);
    EXPECT_EQ(SessionWriter::renderPlain(output), "Sounds good.\n");
}
