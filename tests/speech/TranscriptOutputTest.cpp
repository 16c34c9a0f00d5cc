#include "speech/TranscriptOutput.h"

#include <gtest/gtest.h>

using namespace quillon;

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
    EXPECT_EQ(output.encoded(), QByteArray("{\n"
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
    const auto decoded = TranscriptOutput::fromJson(*parseJson(output.encoded()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, output);
}

TEST(TranscriptOutput, DecodingRules)
{
    auto decode = [](const char* json) { return TranscriptOutput::fromJson(*parseJson(json)); };
    EXPECT_TRUE(decode(R"({"model":"cloud-c1","segments":[]})"));
    EXPECT_FALSE(decode(R"({"segments":[]})"));
    EXPECT_FALSE(decode(R"({"model":"local","segments":[{"start":0,"text":"x"}]})"));
    EXPECT_FALSE(decode(R"({"model":"local","segments":[],"tone":5})"));
    const auto lenient = decode(
        R"({"model":"local","segments":[{"start":0,"end":1,"text":"x","unsure":"bad"}],"tone":null,"extra":1})");
    ASSERT_TRUE(lenient);
    EXPECT_FALSE(lenient->segments[0].unsure);
    EXPECT_FALSE(lenient->tone);
}
