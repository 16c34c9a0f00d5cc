/*
 * Builds lookup tables from parsed tokenizer data once, then uses them to turn text into token
 * numbers and back. Creation loads the vocabulary, then the added tokens, and only then looks up
 * the single-byte tokens and the merges, since both depend on the ordinary tokens that remain.
 * Encoding splits text into words and merges each word's bytes into larger tokens; decoding joins
 * the stored pieces and repairs the result as UTF-8. After creation the tables are only read.
 */
#include "platform/whisper/Tokenizer.h"

#include "platform/whisper/ByteLevel.h"
#include "platform/whisper/EngineError.h"
#include "platform/whisper/PreTokenizer.h"

#include <algorithm>
#include <limits>

namespace quillon::whisper {

namespace {

constexpr int kMaxVocabulary = 1 << 20;

// Packs an ordered pair into one map key, left in the high 32 bits: (1, 2) gives 4294967298, while
// (2, 1) gives a different key. The casts to unsigned keep a sign bit from spreading into the
// other half.
unsigned long long pairKey(int left, int right)
{
    return (static_cast<unsigned long long>(static_cast<unsigned>(left)) << 32) |
           static_cast<unsigned>(right);
}

} // namespace

Result<std::shared_ptr<const Tokenizer>> Tokenizer::create(const TokenizerData& data)
{
    std::shared_ptr<Tokenizer> tokenizer(new Tokenizer);
    int highest = -1;
    for (const auto& [text, id] : data.vocabulary)
        highest = std::max(highest, id);
    for (const auto& token : data.addedTokens)
        highest = std::max(highest, token.id);
    // Checked before the resizes below, so one huge token number can't force a huge allocation.
    // Numbers missing from the data keep an empty piece.
    if (highest < 0 || highest >= kMaxVocabulary)
        return engineError(ErrorKind::Malformed,
                           "tokenizer.json: the vocabulary is empty or too large");
    tokenizer->m_pieces.resize(std::size_t(highest) + 1);
    tokenizer->m_added.resize(std::size_t(highest) + 1, false);

    for (const auto& [text, id] : data.vocabulary) {
        // The check on the highest number doesn't catch a negative one among valid ones, and the
        // number is used as an index below.
        if (id < 0)
            return engineError(ErrorKind::Malformed, "tokenizer.json: negative token number");
        auto bytes = byteLevelDecode(text);
        if (!bytes)
            return engineError(ErrorKind::Malformed, "tokenizer.json: token " + std::to_string(id) +
                                                         " is not in the byte-level alphabet");
        tokenizer->m_pieces[id] = *bytes;
        // If two entries decode to the same bytes, emplace keeps the first number for encoding,
        // yet both numbers still decode.
        tokenizer->m_ordinaryIds.emplace(*bytes, id);
    }
    for (const auto& token : data.addedTokens) {
        if (token.id < 0)
            return engineError(ErrorKind::Malformed, "tokenizer.json: negative token number");
        tokenizer->m_pieces[token.id] = token.content;
        tokenizer->m_added[token.id] = true;
        tokenizer->m_addedIds[token.content] = token.id;
        // An added token's text may also be in the vocabulary. Erasing it here, before the merges
        // are resolved, keeps encode from producing that token out of plain text.
        tokenizer->m_ordinaryIds.erase(token.content);
    }
    // Every byte value needs a token, because encodeWord starts from single bytes and has no way
    // to report a failure.
    for (int byte = 0; byte < 256; ++byte) {
        const auto found = tokenizer->m_ordinaryIds.find(std::string(1, char(byte)));
        if (found == tokenizer->m_ordinaryIds.end())
            return engineError(ErrorKind::Malformed,
                               "tokenizer.json: the vocabulary lacks the token of byte " +
                                   std::to_string(byte));
        tokenizer->m_byteTokens[byte] = found->second;
    }
    const auto endOfText = tokenizer->m_addedIds.find("<|endoftext|>");
    if (endOfText == tokenizer->m_addedIds.end())
        return engineError(ErrorKind::Malformed, "tokenizer.json: no <|endoftext|> token");
    tokenizer->m_firstSpecial = endOfText->second;

    // Rank is the position in the merge list, and skipped merges count too. For a repeated pair
    // try_emplace keeps the earlier, lower rank.
    int rank = 0;
    for (const auto& [left, right] : data.merges) {
        const auto leftBytes = byteLevelDecode(left), rightBytes = byteLevelDecode(right);
        if (!leftBytes || !rightBytes)
            return engineError(ErrorKind::Malformed, "tokenizer.json: merge " +
                                                         std::to_string(rank) +
                                                         " is not in the byte-level alphabet");
        const auto& ids = tokenizer->m_ordinaryIds;
        const auto l = ids.find(*leftBytes), r = ids.find(*rightBytes),
                   result = ids.find(*leftBytes + *rightBytes);
        // A merge whose parts or result the vocabulary lacks can never apply.
        if (l != ids.end() && r != ids.end() && result != ids.end())
            tokenizer->m_merges.try_emplace(pairKey(l->second, r->second),
                                            Merge{rank, result->second});
        ++rank;
    }
    return std::shared_ptr<const Tokenizer>(tokenizer);
}

int Tokenizer::addedTokenId(std::string_view content) const
{
    const auto found = m_addedIds.find(std::string(content));
    return found == m_addedIds.end() ? -1 : found->second;
}

std::vector<int> Tokenizer::encode(std::string_view text) const
{
    std::vector<int> tokens;
    for (const auto& word : splitWords(text))
        encodeWord(word, tokens);
    return tokens;
}

std::vector<int> Tokenizer::promptTokens(std::string_view prompt, std::size_t limit) const
{
    std::vector<int> tokens;
    for (int token : encode(" " + std::string(prompt))) {
        // Tested before the push, so a limit of 0 gives an empty result. Tokens dropped by the
        // filter below don't count towards the limit.
        if (tokens.size() == limit)
            break;
        if (token < m_firstSpecial)
            tokens.push_back(token);
    }
    return tokens;
}

// Appends to out, so encode can collect all words in one vector. Each round shortens symbols by at
// least one, which guarantees that the loop ends.
void Tokenizer::encodeWord(const std::string& bytes, std::vector<int>& out) const
{
    std::vector<int> symbols;
    symbols.reserve(bytes.size());
    for (unsigned char byte : bytes)
        symbols.push_back(m_byteTokens[byte]);
    // Repeatedly merge the adjacent pair of lowest rank, every occurrence at once.
    for (;;) {
        int bestRank = std::numeric_limits<int>::max();
        Merge best{0, 0};
        std::size_t bestAt = 0;
        for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
            const auto found = m_merges.find(pairKey(symbols[i], symbols[i + 1]));
            if (found != m_merges.end() && found->second.rank < bestRank) {
                bestRank = found->second.rank;
                best = found->second;
                bestAt = i;
            }
        }
        if (bestRank == std::numeric_limits<int>::max())
            break;
        const int left = symbols[bestAt], right = symbols[bestAt + 1];
        std::vector<int> merged;
        merged.reserve(symbols.size());
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            // Matches are taken from left to right without overlap: with a merge for (a, a), the
            // symbols a a a become aa a. The extra increment skips the right half just consumed.
            if (i + 1 < symbols.size() && symbols[i] == left && symbols[i + 1] == right) {
                merged.push_back(best.result);
                ++i;
            } else {
                merged.push_back(symbols[i]);
            }
        }
        symbols.swap(merged);
    }
    out.insert(out.end(), symbols.begin(), symbols.end());
}

std::string Tokenizer::decode(const std::vector<int>& tokens, bool skipSpecial) const
{
    std::string bytes;
    for (int token : tokens) {
        if (token < 0 || token >= size())
            continue;
        // The m_added test also leaves out added tokens numbered below m_firstSpecial.
        if (skipSpecial && (token >= m_firstSpecial || m_added[token]))
            continue;
        bytes += m_pieces[token];
    }
    // Repair waits until all pieces are joined, because one character's bytes can be spread over
    // several tokens, such as C3 and A9 for é.
    return repairUtf8(bytes);
}

} // namespace quillon::whisper
