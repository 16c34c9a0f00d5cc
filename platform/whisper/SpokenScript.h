#pragma once

#include "core/Result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillon::whisper {

class Tokenizer;
struct SpecialTokens;

// What a speaking synthetic model says, whatever it hears: the language detection finds English
// beyond doubt, and every window decodes to one phrase between its timestamps, then end of text.
//
// The decoder reads the script off the token it was just given. A scripted token's embedding is
// a direction of the residual stream far larger than anything the blocks add to it, so the final
// LayerNorm hands that direction on, and the output projection's row of the token that follows
// it in the script points the same way. Only those rows change: every block keeps its random
// matrices, so a window and a token cost what they cost the random model. Keyed on the token
// rather than on its position, the script reads the same after a prompt or a forced language.
class SpokenScript
{
public:
    // Fails when the phrase repeats a token (a token leads to one next token only) or the
    // model is too narrow for a direction per scripted token.
    // `randomLogitSpread` is the per-channel spread of the widest random projection rows.
    static Result<SpokenScript> make(std::string_view phrase, const Tokenizer& tokenizer,
                                     const SpecialTokens& special, int width,
                                     float randomLogitSpread, std::uint64_t seed);

    // The row that replaces the random one, or null where the random one stays.
    const float* embeddingRow(int token) const { return rowOf(m_embedding, token); }
    const float* projectionRow(int token) const { return rowOf(m_projection, token); }

    // The phrase's text tokens and the timestamp that closes them.
    const std::vector<int>& words() const { return m_words; }
    int closingTimestamp() const { return m_closingTimestamp; }

    // Speech gives about this many text tokens a second; the closing timestamp says so.
    static constexpr double kTokensPerSecond = 3;

private:
    static const float* rowOf(const std::vector<std::vector<float>>& rows, int token);

    std::vector<std::vector<float>> m_embedding;  // by token; empty where random
    std::vector<std::vector<float>> m_projection; // by token; empty where random
    std::vector<int> m_words;
    int m_closingTimestamp = 0;
};

} // namespace quillon::whisper
