/*
 * Pins the text exchanged with the two speech providers by calling the message functions directly,
 * with no socket open. Outgoing checks cover the Soniox configuration, both socket addresses and
 * the ElevenLabs audio chunk; incoming ones pass raw JSON through replyObject into each provider's
 * reader. Screen terms take a path of their own: mergeTerms joins them to the vocabulary,
 * sonioxConfiguration carries the merged list, and screenTermsSent tells from that configuration
 * how many got through.
 */
#include "speech/CloudMessages.h"

#include "platform/MemoryDefaults.h"
#include "tests/support/ScopedEnvironment.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Sorted, so a comparison does not depend on the order in which the object holds its members;
// expected lists must be written in sorted order too.
QStringList keysOf(const JsonObject& object)
{
    QStringList keys;
    for (const JsonMember& member : object.members())
        keys.append(member.key);
    keys.sort();
    return keys;
}

// Keeps the order of the array, since the order of merged terms is part of what the tests check.
QStringList termsOf(const JsonObject& configuration)
{
    QStringList terms;
    for (const JsonValue& term : configuration.value("context")["terms"].toArray())
        terms.append(term.toString());
    return terms;
}

TEST(SonioxConfiguration, KeysTermsAndOverrides)
{
    const QStringList fiveKeys{"audio_format", "enable_language_identification", "model",
                               "num_channels", "sample_rate"};
    // With no terms there is no "context" key at all: comparing the whole key list fails on an
    // extra key as well as on a missing one.
    const JsonObject bare = sonioxConfiguration("stt-rt-v6", {}, {});
    EXPECT_EQ(keysOf(bare), fiveKeys);
    EXPECT_EQ(bare.value("model").toString(), "stt-rt-v6");
    EXPECT_EQ(bare.value("audio_format").toString(), "pcm_s16le");
    EXPECT_EQ(bare.value("sample_rate").toInteger(), 16000);
    EXPECT_EQ(bare.value("num_channels").toInteger(), 1);
    EXPECT_TRUE(bare.value("enable_language_identification").toBool());

    EXPECT_EQ(termsOf(sonioxConfiguration("m", {"Quillon", "Kubernetes"}, {})),
              QStringList({"Quillon", "Kubernetes"}));

    // Overrides win over what the function built: false replaces the default true, null removes
    // "context" although a term was given, and the unknown key "x" is passed on.
    const JsonObject overridden = sonioxConfiguration(
        "m", {"Quillon"},
        JsonObject{{"enable_language_identification", false}, {"context", nullptr}, {"x", 1}});
    // The fallback is true, so a missing key would fail here; a stored false is needed to pass.
    EXPECT_FALSE(overridden.value("enable_language_identification").toBool(true));
    EXPECT_FALSE(overridden.contains("context"));
    EXPECT_EQ(overridden.value("x").toInteger(), 1);
}

TEST(SonioxConfiguration, ScreenTermsJoinTheVocabularyWithinTheBudget)
{
    const QStringList vocabulary{"Soniox"};
    const QStringList screen{"soniox", "alpha", "beta"};
    const JsonObject configuration =
        sonioxConfiguration("m", ScreenContext::mergeTerms(vocabulary, screen), {});
    EXPECT_EQ(termsOf(configuration), QStringList({"Soniox", "alpha", "beta"}));
    // "soniox" repeats the vocabulary's "Soniox" in another case and is dropped. Three terms
    // remain, one of them vocabulary, which leaves two from the screen.
    EXPECT_EQ(screenTermsSent(configuration, vocabulary.size(), screen), 2);

    QStringList large;
    // These terms have 17 to 19 characters, 7490 together. The vocabulary still goes out whole;
    // what the budget cuts is the screen terms, so none of the three is sent.
    for (int i = 0; i < 400; ++i)
        large.append(QStringLiteral("vocabulary-term-%1").arg(i));
    const JsonObject full = sonioxConfiguration("m", ScreenContext::mergeTerms(large, screen), {});
    EXPECT_EQ(termsOf(full), large);
    EXPECT_EQ(screenTermsSent(full, large.size(), screen), 0);
    EXPECT_EQ(screenTermsSent(sonioxConfiguration("m", {}, {}), 0, screen), 0);
}

TEST(SocketAddresses, ElevenLabsQueryInOrderWithOneLanguageOnly)
{
    const QUrl host("wss://api.elevenlabs.io");
    // Compared as one string, so the order of the items is fixed along with their values. No
    // language is given here, and no language_code appears.
    const QUrl address = elevenLabsAddress(host, {.model = "scribe_v3_live", .token = "tok"});
    EXPECT_EQ(address.path(), "/v1/speech-to-text/realtime");
    EXPECT_EQ(address.query(), "model_id=scribe_v3_live&audio_format=pcm_16000&commit_strategy=vad&"
                               "include_timestamps=true&include_language_detection=true&"
                               "vad_silence_threshold_secs=0.7&token=tok");
    struct Case
    {
        QStringList languages;
        std::optional<QString> code;
    };
    // A code is sent for exactly one language. With none, or with both "de" and "en", the item is
    // left out instead of picking one.
    for (const Case& row : {Case{{"de"}, "de"}, Case{{}, std::nullopt}, Case{{"de", "en"}, {}}}) {
        SCOPED_TRACE(row.languages.join(",").toStdString());
        const QUrlQuery query(elevenLabsAddress(host, {.spokenLanguages = row.languages}));
        EXPECT_EQ(query.hasQueryItem("language_code"), bool(row.code));
        if (row.code) {
            EXPECT_EQ(query.queryItemValue("language_code"), *row.code);
        }
        // The language code is appended after the token. The token item is present even though
        // these rows set no token.
        EXPECT_EQ(query.queryItems().back().first, row.code ? "language_code" : "token");
    }
}

TEST(SocketAddresses, SonioxCarriesItsTokenInTheHeader)
{
    const QNetworkRequest request = sonioxRequest(QUrl("wss://stt-rt.soniox.com"), "tok");
    // The whole address is compared, which also shows that the token is not repeated in a query.
    EXPECT_EQ(request.url().toString(), "wss://stt-rt.soniox.com/transcribe-websocket");
    EXPECT_EQ(request.rawHeader("Authorization"), "Bearer tok");
    EXPECT_EQ(request.transferTimeout(), 60000);
}

TEST(SocketAddresses, HostsComeFromTheEnvironmentTheSettingsOrTheProviders)
{
    // The test keeps its own pointer to the store, so values set further down are seen by the next
    // realtimeHost call.
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{store};
    quillon::testing::ScopedEnvironment noSoniox{"QUILLON_SONIOX_REALTIME", std::nullopt};
    quillon::testing::ScopedEnvironment eleven{"QUILLON_ELEVENLABS_REALTIME",
                                               QByteArray("ws://127.0.0.1:4000")};
    // Checked from the weakest source to the strongest: the built-in host, then the setting, and
    // for ElevenLabs the environment variable, which wins although a setting exists as well.
    EXPECT_EQ(realtimeHost(CloudProvider::soniox), QUrl("wss://stt-rt.soniox.com"));
    store->setString("sonioxRealtimeHost", "wss://soniox.example");
    EXPECT_EQ(realtimeHost(CloudProvider::soniox), QUrl("wss://soniox.example"));
    store->setString("elevenlabsRealtimeHost", "wss://eleven.example");
    EXPECT_EQ(realtimeHost(CloudProvider::elevenlabs), QUrl("ws://127.0.0.1:4000"));

    struct Case
    {
        const char* address;
        bool permitted;
    };
    for (const Case row : {Case{"wss://api.elevenlabs.io", true}, Case{"ws://127.0.0.1:9", true},
                           Case{"ws://localhost:9", true}, Case{"ws://api.elevenlabs.io", false},
                           Case{"https://api.elevenlabs.io", false}, Case{"wss://", false}}) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(isPermittedSocketAddress(QUrl(row.address)), row.permitted);
    }
}

TEST(AudioMessages, ElevenLabsChunksAreBase64Json)
{
    // 320 bytes are 160 samples of 16 bits, or 10 ms at 16000 Hz. Zero bytes also show that the
    // audio is not cut at the first one, as a C string would be.
    const Result<JsonValue> parsed = parseJson(elevenLabsAudioMessage(QByteArray(320, '\0'), true));
    ASSERT_TRUE(parsed);
    const JsonObject message = parsed->toObject();
    EXPECT_EQ(message.value("message_type").toString(), "input_audio_chunk");
    EXPECT_EQ(QByteArray::fromBase64(message.value("audio_base_64").toString().toLatin1()),
              QByteArray(320, '\0'));
    EXPECT_TRUE(message.value("commit").toBool());
    EXPECT_EQ(message.value("sample_rate").toInteger(), 16000);
}

TEST(ElevenLabsReplies, RoutedByKind)
{
    using Kind = ElevenLabsReply::Kind;
    struct Case
    {
        const char* reply;
        Kind kind;
        QString message;
    };
    // Only the commit with timestamps counts as committed; the plain one is ignored although it
    // has text. An error message is the kind, a space and the detail from "error" or "message", so
    // without a detail the space stays at the end. A kind that is unknown, missing or not a string
    // is ignored, not treated as an error.
    const std::vector<Case> cases{
        {R"({"message_type":"session_started"})", Kind::sessionStarted, ""},
        {R"({"message_type":"committed_transcript_with_timestamps","words":[]})", Kind::committed,
         ""},
        {R"({"message_type":"partial_transcript","text":"hel"})", Kind::ignored, ""},
        {R"({"message_type":"committed_transcript","text":"hello"})", Kind::ignored, ""},
        {R"({"message_type":"auth_error","error":"bad token"})", Kind::error,
         "auth_error bad token"},
        {R"({"message_type":"quota_exceeded","message":"no more"})", Kind::error,
         "quota_exceeded no more"},
        {R"({"message_type":"commit_throttled"})", Kind::error, "commit_throttled "},
        {R"({"message_type":"insufficient_audio_activity"})", Kind::insufficientAudio, ""},
        {R"({"message_type":"something_new"})", Kind::ignored, ""},
        {R"({"message_type":7})", Kind::ignored, ""},
        {R"({"text":"no kind"})", Kind::ignored, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.reply);
        // The dereference needs each row to be a JSON object; replyObject gives an empty result
        // for anything else.
        const ElevenLabsReply read = readElevenLabsReply(*replyObject(row.reply));
        EXPECT_EQ(read.kind, row.kind);
        EXPECT_EQ(read.message, row.message);
    }
}

TEST(SonioxReplies, ErrorsAndFinalTokens)
{
    struct Case
    {
        const char* reply;
        std::optional<QString> error;
        QStringList finalTexts;
    };
    // error_type is preferred to error_code when both are present, and an error discards the
    // tokens that came with it. A token counts when its text is a string and is_final is the
    // boolean true, so 7 and 1 both rule theirs out. The "<fin>" marker is still passed on by this
    // reader.
    const std::vector<Case> cases{
        {R"({"error_code":503})", "503 ", {}},
        {R"({"error_code":400,"error_type":"bad_request","error_message":"no model"})",
         "bad_request no model",
         {}},
        {R"({"error_type":"x","tokens":[{"text":"a","is_final":true}]})", "x ", {}},
        {R"({"tokens":[{"text":" Hel","is_final":true},{"text":"lo","is_final":false},
                      {"text":7,"is_final":true},{"text":"!","is_final":1},
                      {"text":"<fin>","is_final":true}]})",
         std::nullopt,
         {" Hel", "<fin>"}},
        {R"({"tokens":"none"})", std::nullopt, {}},
        {R"({"finished":true})", std::nullopt, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.reply);
        const SonioxReply read = readSonioxReply(*replyObject(row.reply));
        EXPECT_EQ(read.error, row.error);
        QStringList texts;
        for (const JsonObject& token : read.finalTokens)
            texts.append(token.value("text").toString());
        EXPECT_EQ(texts, row.finalTexts);
    }
    EXPECT_FALSE(replyObject("not json"));
    // Valid JSON is not enough: an array is rejected like broken text.
    EXPECT_FALSE(replyObject("[1,2]"));
}

TEST(CloudMessages, ScreenTermsMergeWithinTheBudget)
{
    EXPECT_TRUE(ScreenContext::mergeTerms({}, {}).isEmpty());
    EXPECT_EQ(ScreenContext::mergeTerms({"Quillon", "Soniox"}, {}),
              (QStringList{"Quillon", "Soniox"}));
    // The vocabulary's spelling is kept for a duplicate, and the new screen terms follow in their
    // own order.
    EXPECT_EQ(ScreenContext::mergeTerms({"Soniox"}, {"soniox", "内测", "本机"}),
              (QStringList{"Soniox", "内测", "本机"}));
    QStringList vocabulary;
    for (int n = 0; n < 400; ++n)
        vocabulary << QStringLiteral("术语%1号很长的一个词条名字").arg(n);
    // The vocabulary has 5890 characters, yet two more do not fit, while the single 5990-character
    // term below still has room for "ab". The limit therefore depends on more than the sum of
    // characters.
    EXPECT_EQ(ScreenContext::mergeTerms(vocabulary, {"内测"}).size(), 400);
    // The budget stops at the first term that does not fit; a later shorter one is not tried.
    const QStringList nearlyFull{QString(5990, u'x')};
    EXPECT_EQ(ScreenContext::mergeTerms(nearlyFull, {"abcdefgh", "ab"}), nearlyFull);
    // The same two terms in the other order: "ab" gets in before "abcdefgh" ends the merge, so the
    // order of the screen terms decides what is sent.
    EXPECT_EQ(ScreenContext::mergeTerms(nearlyFull, {"ab", "abcdefgh"}),
              (QStringList{nearlyFull[0], "ab"}));
}

} // namespace
} // namespace quillon
