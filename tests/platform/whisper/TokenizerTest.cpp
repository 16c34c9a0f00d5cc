/*
 * Checks the way from text to tokens and back, using the tokenizer of the shared tiny-128 model,
 * and then two layers on their own: the split into words and the alphabet that spells bytes as
 * printable text. Token counts hold for the synthetic vocabulary and its merges, so the tests
 * mostly compare with other calls of the tokenizer instead of fixed ids.
 */
#include "TestModels.h"

#include "platform/whisper/ByteLevel.h"
#include "platform/whisper/PreTokenizer.h"
#include "platform/whisper/Tokenizer.h"

#include <gtest/gtest.h>

namespace quillon::whisper {
namespace {

// The reference outlives the temporary pointer because syntheticModel's cache keeps the model for
// the whole run.
const Tokenizer& tokenizer()
{
    return testing::syntheticModel("tiny-128")->tokenizer();
}

TEST(Tokenizer, RoundTripsUtf8Text)
{
    const char* texts[] = {
        "Hello world, this is a test.",
        " leading space and  double  spaces\n\nand lines",
        "你好，世界。今天天气很好",
        "日本語のテキストとカタカナ",
        "emoji 👋🏽 and a family 👨‍👩‍👧 in text",
        "don't we'll they've I'm",
        "numbers 12345 and symbols <|en|> #@!",
    };
    for (const char* text : texts) {
        const auto tokens = tokenizer().encode(text);
        EXPECT_EQ(tokenizer().decode(tokens), text);
        // Special ids start at firstSpecialToken, so ordinary text must stay below it, even text
        // that looks like "<|en|>".
        for (int token : tokens)
            EXPECT_LT(token, tokenizer().firstSpecialToken()) << text;
    }
}

TEST(Tokenizer, MergesByRank)
{
    // The synthetic merges build " ab"-style words from single letters.
    const auto tokens = tokenizer().encode(" hello");
    // Fewer tokens than the six bytes means at least one merge took place.
    EXPECT_LT(tokens.size(), std::string(" hello").size());
    EXPECT_EQ(tokenizer().decode(tokens), " hello");
    EXPECT_EQ(tokenizer().encode("ab").size(), 1u);
}

TEST(Tokenizer, SpecialTokenTextsAreNotReadAsSpecial)
{
    // The markup is spelled out as ordinary text and takes several tokens; only the lookup by name
    // gives the single special id.
    const auto tokens = tokenizer().encode("<|endoftext|>");
    EXPECT_GT(tokens.size(), 1u);
    EXPECT_EQ(tokenizer().addedTokenId("<|endoftext|>"), tokenizer().firstSpecialToken());
}

TEST(Tokenizer, DecodingSkipsOrShowsSpecialTokensAndRepairsBytes)
{
    const int endOfText = tokenizer().firstSpecialToken();
    const auto hello = tokenizer().encode("hi");
    std::vector<int> tokens = hello;
    tokens.push_back(endOfText);
    EXPECT_EQ(tokenizer().decode(tokens), "hi");
    EXPECT_EQ(tokenizer().decode(tokens, false), "hi<|endoftext|>");

    // The first byte of 你 alone is no valid UTF-8.
    const auto first = tokenizer().encode("\xE4");
    // These bytes are U+FFFD, the replacement character. Ids outside the vocabulary, below, add
    // nothing to the text.
    EXPECT_EQ(tokenizer().decode(first), "\xEF\xBF\xBD");
    EXPECT_EQ(tokenizer().decode({-1, 999999}), "");
}

TEST(Tokenizer, PromptTokensFollowTheDecodingRule)
{
    const auto tokens = tokenizer().promptTokens("Kubernetes, gRPC");
    EXPECT_EQ(tokens, tokenizer().encode(" Kubernetes, gRPC"));

    std::string longPrompt;
    for (int i = 0; i < 100; ++i)
        longPrompt += "word, ";
    const auto capped = tokenizer().promptTokens(longPrompt);
    const auto all = tokenizer().encode(" " + longPrompt);
    // Makes sure the cap has something to cut; the slice below also needs 150 tokens to exist. The
    // cap keeps the start of the prompt and drops its end.
    ASSERT_GT(all.size(), 150u);
    EXPECT_EQ(capped, std::vector<int>(all.begin(), all.begin() + 150));
    EXPECT_TRUE(tokenizer().promptTokens("").size() == 1); // the space alone
}

TEST(PreTokenizer, SplitsLikeTheByteLevelPattern)
{
    // The last space of a run joins the following word, so two spaces before "test" give " " and "
    // test". A newline does not join, and a run at the end of the text stays whole.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Hello world's 123  test!!", {"Hello", " world", "'s", " 123", " ", " test", "!!"}},
        {"a\n\nb", {"a", "\n", "\n", "b"}},
        {"  x", {" ", " x"}},
        {"end  ", {"end", "  "}},
        {"你好 世界", {"你好", " 世界"}},
        {"we'll", {"we", "'ll"}},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(splitWords(text), words) << text;
}

TEST(ByteLevel, AlphabetRoundTripsEveryByte)
{
    std::string bytes;
    // Includes the zero byte, which is why the bytes go into a std::string one by one.
    for (int b = 0; b < 256; ++b)
        bytes.push_back(char(b));
    const std::string text = byteLevelEncode(bytes);
    EXPECT_EQ(byteLevelDecode(text), bytes);
    EXPECT_EQ(byteLevelEncode(" "), "\xC4\xA0");               // U+0120, the familiar "Ġ"
    EXPECT_FALSE(byteLevelDecode("\xE4\xBD\xA0").has_value()); // 你 is not in the alphabet
}

} // namespace
} // namespace quillon::whisper
