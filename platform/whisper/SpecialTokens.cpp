/*
 * Resolves Whisper's control tokens to numbers by looking up their texts in a loaded tokenizer,
 * and checks that they fit the model's vocabulary. SpecialTokens::find fills one struct in a
 * single pass and returns an error rather than a partly filled result. The ordered list of
 * language codes drives the language lookup here and also the writing of synthetic tokenizer
 * files, so its order decides token numbers there.
 */
#include "platform/whisper/SpecialTokens.h"

#include "platform/whisper/EngineError.h"
#include "platform/whisper/Tokenizer.h"

namespace quillon::whisper {

const std::vector<std::string>& whisperLanguageCodes()
{
    // Built on first use and shared from then on. Writers of shorter vocabularies take a prefix of
    // it: with 99 languages, only the final "yue" is left out.
    static const std::vector<std::string> codes = {
        "en", "zh", "de", "es",  "ru", "ko", "fr", "ja", "pt", "tr", "pl", "ca", "nl", "ar", "sv",
        "it", "id", "hi", "fi",  "vi", "he", "uk", "el", "ms", "cs", "ro", "da", "hu", "ta", "no",
        "th", "ur", "hr", "bg",  "lt", "la", "mi", "ml", "cy", "sk", "te", "fa", "lv", "bn", "sr",
        "az", "sl", "kn", "et",  "mk", "br", "eu", "is", "hy", "ne", "mn", "bs", "kk", "sq", "sw",
        "gl", "mr", "pa", "si",  "km", "sn", "yo", "so", "af", "oc", "ka", "be", "tg", "sd", "gu",
        "am", "yi", "lo", "uz",  "fo", "ht", "ps", "tk", "nn", "mt", "sa", "lb", "my", "bo", "tl",
        "mg", "as", "tt", "haw", "ln", "ha", "ba", "jw", "su", "yue"};
    return codes;
}

Result<SpecialTokens> SpecialTokens::find(const Tokenizer& tokenizer, int vocabularySize)
{
    SpecialTokens tokens;
    // The target is overwritten even when the lookup fails, so a caller that goes on after a
    // failure must set it again.
    auto lookUp = [&](std::string_view content, int& target) -> bool {
        target = tokenizer.addedTokenId(content);
        return target >= 0 && target < vocabularySize;
    };
    const std::pair<const char*, int*> required[] = {
        {"<|endoftext|>", &tokens.endOfText},
        {"<|startoftranscript|>", &tokens.startOfTranscript},
        {"<|translate|>", &tokens.translate},
        {"<|transcribe|>", &tokens.transcribe},
        {"<|startoflm|>", &tokens.startOfLm},
        {"<|startofprev|>", &tokens.startOfPrevious},
        {"<|notimestamps|>", &tokens.noTimestamps},
    };
    for (const auto& [content, target] : required)
        if (!lookUp(content, *target))
            return engineError(ErrorKind::Malformed,
                               std::string("tokenizer.json lacks the token ") + content +
                                   " within the model's vocabulary");
    // The token goes by either of two texts; the second is tried only if the first is absent or
    // out of range.
    if (!lookUp("<|nospeech|>", tokens.noSpeech) && !lookUp("<|nocaptions|>", tokens.noSpeech))
        return engineError(ErrorKind::Malformed, "tokenizer.json lacks the token <|nospeech|>");
    // Without an entry for 0 s, timestamps are taken to start right after the no-timestamps token.
    // The later ones are not looked up: they are assumed to follow consecutively.
    if (!lookUp("<|0.00|>", tokens.timestampBegin))
        tokens.timestampBegin = tokens.noTimestamps + 1;
    // A start of 50364 plus 1501 timestamps exactly fills a vocabulary of 51865. The start must
    // also lie above end of text, since the sampler's rules split the vocabulary into text below
    // and timestamps above.
    if (tokens.timestampBegin + kTimestampCount > vocabularySize ||
        tokens.timestampBegin <= tokens.endOfText)
        return engineError(ErrorKind::Malformed,
                           "the model's vocabulary has no room for the timestamp tokens");
    // A missing language is skipped, not an error, so models with fewer languages load too.
    for (const std::string& code : whisperLanguageCodes()) {
        int token;
        if (lookUp("<|" + code + "|>", token))
            tokens.languages.push_back({code, token});
    }
    if (tokens.languages.empty())
        return engineError(ErrorKind::Malformed, "tokenizer.json has no language tokens");
    return tokens;
}

int SpecialTokens::languageToken(std::string_view code) const
{
    for (const Language& language : languages)
        if (language.code == code)
            return language.token;
    return -1;
}

} // namespace quillon::whisper
