#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillon::whisper {

// Splits UTF-8 text into the words that byte-level BPE encodes one by one, by the rule of the
// GPT-2 pre-tokenizer: English contractions ('s 't 're 've 'm 'll 'd); an optional space with a
// run of letters, of numbers, or of other non-space characters; whitespace runs (a run before
// a word leaves its last space to that word).
std::vector<std::string> splitWords(std::string_view text);

} // namespace quillon::whisper
