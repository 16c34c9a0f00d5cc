#include "platform/whisper/SpokenScript.h"

#include "platform/whisper/EngineError.h"
#include "platform/whisper/Sampler.h"
#include "platform/whisper/SpecialTokens.h"
#include "platform/whisper/Tokenizer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace quillon::whisper {

namespace {

// A scripted token's embedding in each channel, in spreads of its direction: far beyond the
// about one per channel that each of a decoder's blocks adds, so every LayerNorm sees the
// direction alone.
constexpr float kEmbeddingScale = 64;
// The scripted next token's logit, in spreads of the widest random logits: the softmax gives it
// all the probability, and no random row comes near it.
constexpr float kLogitMargin = 16;
// Without timestamps the phrase's last word leads to end of text itself, at this share of a
// whole link: where timestamps are on, the closing timestamp outbids it.
constexpr float kUntimedEndWeight = 0.5f;

struct Link
{
    int from;
    int to;
    float weight = 1;
};

std::vector<Link> linksOf(const std::vector<int>& words, int closingTimestamp,
                          const SpecialTokens& special, int english)
{
    std::vector<Link> links{{special.startOfTranscript, english},
                            {special.transcribe, special.timestampBegin},
                            {special.timestampBegin, words.front()},
                            {special.noTimestamps, words.front()}};
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        links.push_back({words[i], words[i + 1]});
    links.push_back({words.back(), closingTimestamp});
    links.push_back({words.back(), special.endOfText, kUntimedEndWeight});
    links.push_back({closingTimestamp, special.endOfText});
    return links;
}

// Random ±1 channels made orthogonal to each other and to the constant mix of the channels
// (which a LayerNorm takes out), at a spread of one per channel: no scripted row answers
// another's direction.
std::vector<std::vector<float>> orthogonalDirections(std::size_t count, int width,
                                                     std::uint64_t seed)
{
    Random random(seed);
    std::vector<std::vector<double>> basis{
        std::vector<double>(std::size_t(width), 1.0 / std::sqrt(double(width)))};
    while (basis.size() < count + 1) {
        std::vector<double> v(static_cast<std::size_t>(width));
        for (double& channel : v)
            channel = random.next() & 1 ? 1.0 : -1.0;
        for (const std::vector<double>& earlier : basis) {
            double dot = 0;
            for (int j = 0; j < width; ++j)
                dot += v[j] * earlier[j];
            for (int j = 0; j < width; ++j)
                v[j] -= dot * earlier[j];
        }
        double norm = 0;
        for (double channel : v)
            norm += channel * channel;
        norm = std::sqrt(norm);
        for (double& channel : v)
            channel /= norm;
        basis.push_back(std::move(v));
    }
    std::vector<std::vector<float>> directions;
    for (std::size_t i = 1; i < basis.size(); ++i) {
        std::vector<float> direction(static_cast<std::size_t>(width));
        for (int j = 0; j < width; ++j)
            direction[j] = float(basis[i][j] * std::sqrt(double(width)));
        directions.push_back(std::move(direction));
    }
    return directions;
}

std::vector<float>& rowFor(std::vector<std::vector<float>>& rows, int token, int width)
{
    if (rows.size() <= std::size_t(token))
        rows.resize(std::size_t(token) + 1);
    if (rows[token].empty())
        rows[token].assign(std::size_t(width), 0.0f);
    return rows[token];
}

} // namespace

Result<SpokenScript> SpokenScript::make(std::string_view phrase, const Tokenizer& tokenizer,
                                        const SpecialTokens& special, int width,
                                        float randomLogitSpread, std::uint64_t seed)
{
    SpokenScript script;
    script.m_words = tokenizer.encode(phrase);
    const std::vector<int>& words = script.m_words;
    if (words.empty())
        return engineError(ErrorKind::Malformed, "the spoken phrase has no tokens");
    if (std::set<int>(words.begin(), words.end()).size() != words.size())
        return engineError(ErrorKind::Unsupported,
                           "the spoken phrase repeats a token, which can lead to one next token "
                           "only");
    const int english = special.languageToken("en");
    if (english < 0)
        return engineError(ErrorKind::Unsupported, "the model has no English to speak");
    const int spokenSteps = int(
        std::lround(double(words.size()) / kTokensPerSecond / SpecialTokens::kSecondsPerTimestamp));
    script.m_closingTimestamp =
        special.timestampBegin + std::min(spokenSteps, SpecialTokens::kTimestampCount - 1);

    const std::vector<Link> links = linksOf(words, script.m_closingTimestamp, special, english);
    std::vector<int> leaders;
    for (const Link& link : links)
        if (std::find(leaders.begin(), leaders.end(), link.from) == leaders.end())
            leaders.push_back(link.from);
    if (int(leaders.size()) >= width)
        return engineError(ErrorKind::Unsupported,
                           "the model is too narrow for a direction per token of the phrase");
    const auto directions = orthogonalDirections(leaders.size(), width, seed);
    const auto directionOf = [&](int token) -> const std::vector<float>& {
        return directions[std::size_t(std::find(leaders.begin(), leaders.end(), token) -
                                      leaders.begin())];
    };

    for (int leader : leaders) {
        std::vector<float>& row = rowFor(script.m_embedding, leader, width);
        const std::vector<float>& direction = directionOf(leader);
        for (int j = 0; j < width; ++j)
            row[j] = kEmbeddingScale * direction[j];
    }
    // A row along a direction of one spread per channel meets it with a logit of `width` times
    // the row's spread; a random row of spread s meets any normalised state with s·√width.
    const float projectionSpread = kLogitMargin * randomLogitSpread / std::sqrt(float(width));
    for (const Link& link : links) {
        std::vector<float>& row = rowFor(script.m_projection, link.to, width);
        const std::vector<float>& direction = directionOf(link.from);
        for (int j = 0; j < width; ++j)
            row[j] += link.weight * projectionSpread * direction[j];
    }
    return script;
}

const float* SpokenScript::rowOf(const std::vector<std::vector<float>>& rows, int token)
{
    if (token < 0 || std::size_t(token) >= rows.size() || rows[token].empty())
        return nullptr;
    return rows[token].data();
}

} // namespace quillon::whisper
