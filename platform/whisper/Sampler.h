#pragma once

#include <cstdint>
#include <vector>

namespace quillon::whisper {

struct SpecialTokens;

// A small deterministic generator (SplitMix64), so that sampled decodes repeat exactly.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next();
    double uniform(); // in [0, 1)

private:
    std::uint64_t m_state;
};

// Choosing the next token of a window.
namespace sampler {

// Masks (to −infinity) what may not come next: control tokens always; with timestamps, the
// rules that keep them well formed: the first token is a timestamp, timestamps come in pairs
// (except right before end of text), never go backwards and give each segment some length,
// and a timestamp is forced when all timestamps together are likelier than any text token.
// `sampled` holds the tokens chosen so far in this window (after the forced prefix).
void applyRules(std::vector<float>& logits, const std::vector<int>& sampled,
                const SpecialTokens& special, bool timestamps);

// log Σ exp(logits[i]) over [begin, end); −infinity when all are masked.
float logSumExp(const float* logits, int begin, int end);

// The log-probability of one token under softmax(logits).
float logProbability(const std::vector<float>& logits, int token);

// Temperature 0: the most likely token (the lowest number on ties). Otherwise a draw from
// the topK likeliest tokens with probabilities softmax(logit / temperature).
int choose(const std::vector<float>& logits, float temperature, int topK, Random& random);

} // namespace sampler
} // namespace quillon::whisper
