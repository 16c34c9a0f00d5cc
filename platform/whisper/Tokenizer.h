#pragma once

#include "core/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillon::whisper {

// What a tokenizer.json holds that the tokenizer needs: the byte-level vocabulary (token texts
// in the byte-to-character alphabet of byte-level BPE), the merges in rank order, and the
// added tokens whose texts stand for themselves.
struct TokenizerData
{
    struct AddedToken
    {
        int id = 0;
        std::string content;
    };
    std::vector<std::pair<std::string, int>> vocabulary;
    std::vector<std::pair<std::string, std::string>> merges;
    std::vector<AddedToken> addedTokens;
};

// Byte-level BPE tokenizer of Whisper's vocabulary. Immutable after creation; safe to share.
class Tokenizer
{
public:
    static Result<std::shared_ptr<const Tokenizer>> create(const TokenizerData& data);

    // Token numbers of UTF-8 text. The text is never read as special tokens: "<|en|>" in the
    // text encodes as ordinary characters.
    std::vector<int> encode(std::string_view text) const;

    // The tokens of a decoding prompt: the prompt after one space, encoded, ordinary text
    // tokens only, at most `limit` of them (the first ones).
    std::vector<int> promptTokens(std::string_view prompt, std::size_t limit = 150) const;

    // UTF-8 text of token numbers; invalid byte sequences become U+FFFD. With skipSpecial,
    // tokens from firstSpecialToken() on are left out; otherwise they appear as their texts.
    std::string decode(const std::vector<int>& tokens, bool skipSpecial = true) const;

    // The number of "<|endoftext|>": every lower number is an ordinary text token.
    int firstSpecialToken() const { return m_firstSpecial; }

    // The number of an added token such as "<|transcribe|>", or -1.
    int addedTokenId(std::string_view content) const;

    int size() const { return static_cast<int>(m_pieces.size()); }

private:
    Tokenizer() = default;
    void encodeWord(const std::string& bytes, std::vector<int>& out) const;

    struct Merge
    {
        int rank;
        int result;
    };

    std::vector<std::string> m_pieces; // raw bytes of ordinary tokens, texts of added ones
    std::vector<bool> m_added;
    std::unordered_map<std::string, int> m_addedIds;
    std::unordered_map<std::string, int> m_ordinaryIds;
    std::unordered_map<unsigned long long, Merge> m_merges;
    int m_byteTokens[256] = {};
    int m_firstSpecial = 0;
};

} // namespace quillon::whisper
