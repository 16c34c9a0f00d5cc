#pragma once

#include "core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillon::whisper {

class Tokenizer;

// The 100 language codes of Whisper's tokenizer, in the order of their tokens.
const std::vector<std::string>& whisperLanguageCodes();

// Token numbers of the control tokens, found in the tokenizer by their texts.
struct SpecialTokens
{
    struct Language
    {
        std::string code;
        int token = 0;
    };

    int endOfText = 0;
    int startOfTranscript = 0;
    int translate = 0;
    int transcribe = 0;
    int startOfLm = 0;
    int startOfPrevious = 0;
    int noSpeech = 0;
    int noTimestamps = 0;
    int timestampBegin = 0; // "<|0.00|>"; each later token is 0.02 s more
    std::vector<Language> languages;

    static constexpr int kTimestampCount = 1501;
    static constexpr double kSecondsPerTimestamp = 0.02;

    // Fails when a control token is missing or lies beyond the model's vocabulary.
    static Result<SpecialTokens> find(const Tokenizer& tokenizer, int vocabularySize);

    int languageToken(std::string_view code) const; // -1 when the model lacks it
    bool isTimestamp(int token) const { return token >= timestampBegin; }
};

} // namespace quillon::whisper
