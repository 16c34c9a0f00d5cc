#pragma once

#include "core/Result.h"
#include "platform/whisper/Tokenizer.h"

#include <QByteArrayView>

namespace quillon::whisper {

// Reads the parts of a Hugging Face tokenizer.json that a byte-level BPE tokenizer needs:
// model.vocab, model.merges (as "left right" texts or as pairs) and added_tokens.
Result<TokenizerData> parseTokenizerJson(QByteArrayView json);

} // namespace quillon::whisper
