/*
 * Asks for polish in two ways: as a bare request whose failure is handed back for the caller to
 * judge, and through the polisher itself on a transcript of one segment. It also turns the cloud
 * gate's state into a word to print.
 */
#include "diagnostics/account/AccountProbes.h"

#include "services/Backend.h"

namespace quillon::diagnostics {

namespace {

constexpr double kPolishTimeoutSeconds = 8;

JsonObject polishProbeBody()
{
    return JsonObject{{"sentences", JsonArray{"hi"}}, {"screen", ""}, {"language", JsonArray{}}};
}

} // namespace

Task<std::optional<Backend::Failure>> probePolish()
{
    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    Backend::RequestOptions options{.body = polishProbeBody(), .timeout = kPolishTimeoutSeconds};
    const Backend::Reply<JsonObject> answer =
        co_await Backend::request(QStringLiteral("api/polish"), QStringLiteral("POST"), options);
    if (!answer)
        co_return answer.error();
    const JsonValue& texts = answer->value("texts");
    // One sentence was sent, so one string must come back: {"texts":["Hi."]} passes, while an
    // empty list or two texts count as a bad response. The array test comes first because the size
    // and the element are only meaningful for an array.
    if (!texts.isArray() || texts.toArray().size() != 1 || !texts.toArray()[0].isString())
        co_return Backend::Failure::badResponse();
    co_return std::nullopt;
}

QString blockName(CloudGate::Block block)
{
    switch (block) {
    case CloudGate::Block::none:
        return QStringLiteral("none");
    case CloudGate::Block::signIn:
        return QStringLiteral("signIn");
    case CloudGate::Block::update:
        return QStringLiteral("update");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new state lacks a name.
    return {};
}

Task<TranscriptPolisher::Polished> polishOneSentence(QString text)
{
    TranscriptOutput transcript{.language = QStringLiteral("en"),
                                .model = QStringLiteral("x"),
                                .segments = {SpeechSegment{.start = 0, .end = 1, .text = text}}};
    co_return co_await TranscriptPolisher::polish(std::move(transcript), QString(), std::nullopt,
                                                  false, std::nullopt, std::nullopt, nullptr,
                                                  [](const QString&) {});
}

} // namespace quillon::diagnostics
