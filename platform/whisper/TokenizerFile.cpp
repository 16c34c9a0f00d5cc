/*
 * Reads the text of a tokenizer.json into a TokenizerData, checking the shape of each part it uses
 * and returning a Malformed error at the first mismatch. Vocabulary and merges come from the model
 * object, added tokens from the root. Token texts stay in their byte-level alphabet here;
 * Tokenizer::create decodes them and checks the numbers' range.
 */
#include "platform/whisper/TokenizerFile.h"

#include "core/Json.h"
#include "platform/whisper/EngineError.h"

namespace quillon::whisper {

Result<TokenizerData> parseTokenizerJson(QByteArrayView json)
{
    const auto parsed = parseJson(json);
    if (!parsed)
        return engineError(ErrorKind::Malformed, "tokenizer.json is not valid JSON: " +
                                                     parsed.error().message.toStdString());
    const JsonValue& root = *parsed;
    const JsonValue& model = root["model"];
    if (!model.isObject())
        return engineError(ErrorKind::Malformed, "tokenizer.json has no model");
    // The type is optional: a model without one is accepted, but one that names anything except
    // BPE is refused.
    if (model.toObject().contains(QStringLiteral("type")) &&
        model["type"].toString() != QLatin1String("BPE"))
        return engineError(ErrorKind::Malformed, "tokenizer.json does not describe a BPE model");

    TokenizerData data;
    const JsonValue& vocabulary = model["vocab"];
    if (!vocabulary.isObject())
        return engineError(ErrorKind::Malformed, "tokenizer.json has no vocabulary");
    data.vocabulary.reserve(vocabulary.toObject().size());
    for (const JsonMember& member : vocabulary.toObject().members()) {
        if (!member.value.isInteger())
            return engineError(ErrorKind::Malformed,
                               "tokenizer.json: a vocabulary entry is not a token number");
        data.vocabulary.emplace_back(member.key.toStdString(),
                                     static_cast<int>(member.value.toInteger(-1)));
    }

    const JsonValue& merges = model["merges"];
    // A null merge list is let through, unlike a null vocabulary, which fails the isObject check
    // above.
    if (!merges.isArray() && !merges.isNull())
        return engineError(ErrorKind::Malformed, "tokenizer.json: merges is not a list");
    data.merges.reserve(merges.toArray().size());
    // List order must be kept, since Tokenizer::create takes each merge's position as its rank. A
    // merge comes either as one string, "l o", or as an array of two strings, ["l", "o"].
    for (const JsonValue& merge : merges.toArray()) {
        if (merge.isString()) {
            const QString text = merge.toString();
            // The search starts at index 1, so the left part is never empty. In "th e" the space
            // is at 2, giving "th" and "e"; " e" has no space from index 1 on and is refused.
            const auto space = text.indexOf(QLatin1Char(' '), 1);
            if (space < 0)
                return engineError(ErrorKind::Malformed,
                                   "tokenizer.json: a merge is not two tokens");
            data.merges.emplace_back(text.left(space).toStdString(),
                                     text.mid(space + 1).toStdString());
        } else if (merge.isArray() && merge.toArray().size() == 2 &&
                   merge.toArray()[0].isString() && merge.toArray()[1].isString()) {
            // The parts are already separate here, so they are taken whole, even if one contains a
            // space.
            data.merges.emplace_back(merge.toArray()[0].toString().toStdString(),
                                     merge.toArray()[1].toString().toStdString());
        } else {
            return engineError(ErrorKind::Malformed, "tokenizer.json: a merge is not two tokens");
        }
    }

    const JsonValue& added = root["added_tokens"];
    if (!added.isArray() && !added.isNull())
        return engineError(ErrorKind::Malformed, "tokenizer.json: added_tokens is not a list");
    for (const JsonValue& token : added.toArray()) {
        // Both fields are required, as create stores the content under the id. Other fields of an
        // added token are not read.
        if (!token["id"].isInteger() || !token["content"].isString())
            return engineError(ErrorKind::Malformed,
                               "tokenizer.json: an added token lacks its id or content");
        data.addedTokens.push_back({static_cast<int>(token["id"].toInteger(-1)),
                                    token["content"].toString().toStdString()});
    }
    return data;
}

} // namespace quillon::whisper
