/*
 * Pins down the JSON form of a transcript in both directions. Encoding is compared byte for byte
 * and then decoded back to an equal value, decoding is tried on incomplete and odd input, and
 * times that JSON cannot express must make the encoding fail.
 */
#include "speech/TranscriptOutput.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quillon;

// The speech field is left unset and must not show up as a key. 0.5 and 1.25 are exact in binary,
// so the text and the comparison after decoding are exact too.
TEST(TranscriptOutput, WritesSortedKeysAndOmitsAbsentFields)
{
    TranscriptOutput output;
    output.model = "cloud-c1";
    SpeechSegment segment;
    segment.start = 0.5;
    segment.end = 1.25;
    segment.text = "a/b";
    segment.unsure = std::vector<int>{1};
    output.segments.push_back(segment);
    output.tone = "casual";
    // The expected text also fixes the layout: two spaces of indent, a space on both sides of the
    // colon, an unescaped slash and no newline at the end.
    EXPECT_EQ(output.encoded().value(), QByteArray("{\n"
                                                   "  \"model\" : \"cloud-c1\",\n"
                                                   "  \"segments\" : [\n"
                                                   "    {\n"
                                                   "      \"end\" : 1.25,\n"
                                                   "      \"start\" : 0.5,\n"
                                                   "      \"text\" : \"a/b\",\n"
                                                   "      \"unsure\" : [\n"
                                                   "        1\n"
                                                   "      ]\n"
                                                   "    }\n"
                                                   "  ],\n"
                                                   "  \"tone\" : \"casual\"\n"
                                                   "}"));
    const auto decoded = TranscriptOutput::fromJson(*parseJson(output.encoded().value()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, output);
}

TEST(TranscriptOutput, DecodingRules)
{
    auto decode = [](const char* json) { return TranscriptOutput::fromJson(*parseJson(json)); };
    // An empty list of segments is fine, but the model is required, each segment needs its end,
    // and a tone that is a number is refused.
    EXPECT_TRUE(decode(R"({"model":"cloud-c1","segments":[]})"));
    EXPECT_FALSE(decode(R"({"segments":[]})"));
    EXPECT_FALSE(decode(R"({"model":"local","segments":[{"start":0,"text":"x"}]})"));
    EXPECT_FALSE(decode(R"({"model":"local","segments":[],"tone":5})"));
    // Here decoding forgives: an "unsure" that is not a list is dropped while its segment stays, a
    // null tone counts as absent, and an unknown key is ignored.
    const auto lenient = decode(
        R"({"model":"local","segments":[{"start":0,"end":1,"text":"x","unsure":"bad"}],"tone":null,"extra":1})");
    ASSERT_TRUE(lenient);
    EXPECT_FALSE(lenient->segments[0].unsure);
    EXPECT_FALSE(lenient->tone);
}

// JSON has no number for these: the encoding fails rather than write null there, which would put
// a file that no longer decodes in place of a good one.
TEST(TranscriptOutput, ATimeThatIsNotFiniteFailsTheEncoding)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double infinite = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        SpeechSegment segment;
        std::vector<std::vector<double>> speech;
    };
    // Each row has a single bad value, in the segment or in the speech bounds, so neither place
    // can hide behind the other.
    const Case cases[] = {
        {"a start that is not a number", {notANumber, 1, "x"}, {{0, 1}}},
        {"an end at infinity", {0, infinite, "x"}, {{0, 1}}},
        {"a speech bound that is not a number", {0, 1, "x"}, {{0, notANumber}}},
        {"a speech bound at minus infinity", {0, 1, "x"}, {{-infinite, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TranscriptOutput output{
            .model = "local", .segments = {c.segment}, .speech = c.speech};
        EXPECT_FALSE(output.encoded().ok());
    }
    // The same shape with finite times encodes, which shows that the failures above come from the
    // values.
    const TranscriptOutput finite{.model = "local",
                                  .segments = {{0, 1, "x"}},
                                  .speech = std::vector<std::vector<double>>{{0, 1}}};
    EXPECT_TRUE(finite.encoded().ok());
}
