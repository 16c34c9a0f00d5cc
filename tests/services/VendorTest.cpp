#include "services/Vendor.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

struct MaskCase
{
    const char16_t* text;
    const char16_t* masked;
};

class VendorMask : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(VendorMask, ReplacesEveryVendorName)
{
    EXPECT_EQ(Vendor::mask(QString::fromUtf16(GetParam().text)),
              QString::fromUtf16(GetParam().masked));
}

INSTANTIATE_TEST_SUITE_P(
    Table, VendorMask,
    ::testing::Values(MaskCase{u"Soniox error 401", u"provider error 401"},
                      MaskCase{u"Whispered", u"providered"},
                      MaskCase{u"WhisperEngine failed", u"provider failed"},
                      MaskCase{u"Eleven Labs and ELEVENLABS", u"provider and provider"},
                      MaskCase{u"openrouter/Open Router/GEMINI", u"provider/provider/provider"},
                      MaskCase{u"Google AI Studio, Vertex AI", u"provider, provider"},
                      MaskCase{u"groq said: supabase down", u"provider said: provider down"},
                      MaskCase{u"timeout after 5 s", u"timeout after 5 s"}, MaskCase{u"", u""}));

TEST(Vendor, CodesNameTheTwoSpeechProvidersAndKeepOthers)
{
    EXPECT_EQ(Vendor::code("SONIOX"), QStringLiteral("c1"));
    EXPECT_EQ(Vendor::code("ElevenLabs"), QStringLiteral("c2"));
    EXPECT_EQ(Vendor::code("Local"), QStringLiteral("Local"));
}

} // namespace
