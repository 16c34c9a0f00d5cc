/*
 * Checks JSON writing and reading, then ISO dates, then two partial readers. One of these gives
 * the members of an object as raw text, the other hands the elements of a list to a callback one
 * at a time. A shared sample value ties writer and reader together: its exact text is checked in
 * two styles, and both must read back to an equal value.
 */
#include "core/Json.h"
#include "core/IsoDate.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// The keys are out of alphabetical order so that sorted and insertion order give different texts.
// The path holds a slash and a quote, and the empty containers must be written without a line
// break inside.
JsonValue sample()
{
    return JsonObject{{"zeta", 1},
                      {"alpha", JsonArray{true, nullptr, 2.5}},
                      {"path", "/tmp/a\"b"},
                      {"empty", JsonObject{}},
                      {"list", JsonArray{}}};
}

} // namespace

TEST(JsonWriter, SortedPrettyUsesSpacedColonsAndTwoSpaceIndent)
{
    const QByteArray expected = "{\n"
                                "  \"alpha\" : [\n"
                                "    true,\n"
                                "    null,\n"
                                "    2.5\n"
                                "  ],\n"
                                "  \"empty\" : {},\n"
                                "  \"list\" : [],\n"
                                "  \"path\" : \"\\/tmp\\/a\\\"b\",\n"
                                "  \"zeta\" : 1\n"
                                "}";
    EXPECT_EQ(writeJson(sample(), {.sortedKeys = true, .pretty = true, .escapeSlashes = true}),
              expected);
}

TEST(JsonWriter, CompactKeepsInsertionOrderAndPlainSlashes)
{
    EXPECT_EQ(writeJson(sample()),
              QByteArray(
                  R"({"zeta":1,"alpha":[true,null,2.5],"path":"/tmp/a\"b","empty":{},"list":[]})"));
}

TEST(JsonWriter, EscapesControlsAndKeepsUnicodeRaw)
{
    // The literal holds the control character itself, while the expected text holds a backslash, a
    // u and four digits.
    EXPECT_EQ(writeJson(JsonValue(QStringLiteral("a\n\t\u0001é中😀"))),
              QByteArray("\"a\\n\\t\\u0001") + QStringLiteral("é中😀\"").toUtf8());
}

TEST(JsonWriter, NumbersKeepTheirKind)
{
    // The last number is 2 to the power of 53, plus 1. A double cannot hold it and would give
    // 9007199254740992, so integers must not pass through one.
    EXPECT_EQ(writeJson(JsonArray{3, 3.0, 0.1, -2.75, std::int64_t(9007199254740993)}),
              QByteArray("[3,3,0.1,-2.75,9007199254740993]"));
}

TEST(JsonReader, RoundTripsWhatTheWriterWrites)
{
    for (const JsonWriteOptions& options :
         {JsonWriteOptions{}, JsonWriteOptions{false, true, true}}) {
        const auto parsed = parseJson(writeJson(sample(), options));
        ASSERT_TRUE(parsed) << parsed.error().message.toStdString();
        EXPECT_EQ(*parsed, sample());
    }
}

TEST(JsonReader, ARepeatedKeyKeepsItsFirstPlaceAndLastValue)
{
    const auto parsed = parseJson(R"({"a": 1, "b": 2, "a": 3})");
    ASSERT_TRUE(parsed);
    const JsonObject& object = parsed->toObject();
    ASSERT_EQ(object.size(), 2u);
    // The key a stays ahead of b although its value, 3, comes from the end of the text.
    EXPECT_EQ(object.members()[0].key, QStringLiteral("a"));
    EXPECT_EQ(object["a"].toInteger(), 3);
}

TEST(JsonReader, DecodesEscapesAndSurrogatePairs)
{
    // The raw literal passes the backslashes on to the parser. The two escapes d83d and de00 form
    // one character, and 1e2 is not an integer because of its exponent, although its value is
    // whole.
    const auto parsed = parseJson(R"(["\u00e9\ud83d\ude00\/", 12, 1e2, -0.5])");
    ASSERT_TRUE(parsed);
    const auto& array = parsed->toArray();
    EXPECT_EQ(array[0].toString(), QStringLiteral("é😀/"));
    EXPECT_TRUE(array[1].isInteger());
    EXPECT_FALSE(array[2].isInteger());
    EXPECT_DOUBLE_EQ(array[2].toDouble(), 100);
}

TEST(JsonReader, RefusesMalformedInput)
{
    // Besides broken structure this covers a leading zero, a point without digits, a raw control
    // character, a byte that is not UTF-8, and 1e400, which exceeds the range of a double.
    const char* bad[] = {"",         "{",   "[1,]",  "{\"a\" 1}", "01",         "1.",
                         "\"\x01\"", "tru", "[1] x", "\"\xff\"",  "{\"a\":1,}", "1e400"};
    for (const char* text : bad)
        EXPECT_FALSE(parseJson(QByteArrayView(text))) << text;
}

TEST(JsonReader, RefusesDeepNesting)
{
    // The brackets are balanced, so depth alone is the reason to refuse the first text.
    EXPECT_FALSE(parseJson(QByteArray(QByteArray(1000, '[') + QByteArray(1000, ']'))));
    EXPECT_TRUE(parseJson(QByteArray(QByteArray(100, '[') + QByteArray(100, ']'))));
}

TEST(JsonReader, AnErrorSaysWhatWasWrongAndWhere)
{
    // With the limit of 512 that the message names, this makes 514 opening brackets at offsets 0
    // to 513, and the error falls on the innermost.
    const QByteArray tooDeep =
        QByteArray(kMaxJsonNesting + 2, '[') + QByteArray(kMaxJsonNesting + 2, ']');
    struct Case
    {
        QByteArray text;
        ErrorKind kind;
        const char* message; // how the error text begins
    };
    // Offsets count from 0 and point at the character that does not fit: in the third row the
    // space at 4 is skipped and the 1 at 5 is reported. The last row leaves its offset open, as
    // the comparison covers just the start of the message.
    const std::vector<Case> cases{
        {tooDeep, ErrorKind::TooLarge, "nested deeper than 512 levels at offset 513"},
        {"[1,]", ErrorKind::Malformed, "unexpected character at offset 3"},
        {"{\"a\" 1}", ErrorKind::Malformed, "expected ':' at offset 5"},
        {"[1] x", ErrorKind::Malformed, "unexpected text after the value at offset 4"},
        {"\"\xff\"", ErrorKind::Malformed, "invalid UTF-8 at offset"},
    };
    for (const Case& c : cases) {
        // The trace is cut to 20 characters because the first text is over a thousand long.
        SCOPED_TRACE(c.text.left(20).toStdString());
        const Result<JsonValue> parsed = parseJson(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().kind, c.kind);
        EXPECT_TRUE(parsed.error().message.startsWith(QLatin1String(c.message)))
            << parsed.error().message.toStdString();
    }
}

TEST(IsoDate, WholeSecondsInUtc)
{
    using namespace std::chrono;
    // The 987 ms must be dropped and not rounded up, so the second stays 21.
    const WallTime time = sys_days{year{2026} / December / 21} + 20h + 31min + 21s + 987ms;
    EXPECT_EQ(isoDate(time), QStringLiteral("2026-12-21T20:31:21Z"));
    const auto parsed = parseIsoDate(QStringLiteral("2026-12-21T20:31:21Z"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, floor<seconds>(time));
    // 21:31:21 at one hour ahead of UTC is the same moment as 20:31:21Z.
    EXPECT_EQ(parseIsoDate(QStringLiteral("2026-12-21T21:31:21+01:00")), parsed);
    EXPECT_FALSE(parseIsoDate(QStringLiteral("yesterday")));
}

TEST(IsoDate, ADateBeyondWhatWallTimeHoldsIsNoDate)
{
    // Wall time counts nanoseconds in 64 bits: about 1678 to 2262. Past that a date wrapped
    // round (the year 9999 read as 1816).
    for (const char* outside :
         {"9999-12-31T23:59:59Z", "2263-01-01T00:00:00Z", "1600-01-01T00:00:00Z"}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(parseIsoDate(QString::fromLatin1(outside)));
    }
    // The range ends in April 2262, so the first day of that year still fits and must survive both
    // directions.
    const QString late = QStringLiteral("2262-01-01T00:00:00Z");
    const auto parsed = parseIsoDate(late);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(isoDate(*parsed), late);
}

TEST(JsonMemberTexts, GivesEachTopLevelValueAsWritten)
{
    // Neither value would survive decoding: the number is the largest unsigned 64-bit integer, too
    // big for a signed one, and d800 is half of a surrogate pair. The spaces inside the second
    // value are kept, those around the values are not.
    const auto members =
        parseJsonObjectMemberTexts(R"( {"a" : 18446744073709551615, "b":{"c": [1, "\ud800"]}} )");
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 2u);
    EXPECT_EQ(members->at(0).key, "a");
    EXPECT_EQ(members->at(0).text, "18446744073709551615");
    EXPECT_EQ(members->at(1).text, R"({"c": [1, "\ud800"]})");
    EXPECT_FALSE(parseJsonObjectMemberTexts("[1]"));
    EXPECT_FALSE(parseJsonObjectMemberTexts(R"({"a":1,})"));
}

// Each element of a top-level list is handed over whole and in order, nested lists included; the
// reading fails as parseJson does, and the taker can end it.
TEST(JsonArrayElements, HandsOverEachTopLevelElementInOrder)
{
    struct Case
    {
        const char* text;
        std::vector<QByteArray> handed; // each element as written back
        bool succeeds;
    } cases[] = {
        {" [] ", {}, true},
        {R"([1, [2, [3]], {"a": "b"}, null])", {"1", "[2,[3]]", R"({"a":"b"})", "null"}, true},
        {R"({"a": 1})", {}, false},
        {"[1, 2,]", {"1", "2"}, false},
        {"[1, 2] 3", {"1", "2"}, false},
        {"1", {}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<QByteArray> handed;
        const Status read = forEachJsonArrayElement(c.text, [&handed](JsonValue element) {
            handed.push_back(writeJson(element));
            return Status();
        });
        EXPECT_EQ(read.ok(), c.succeeds) << read.error().message.toStdString();
        EXPECT_EQ(handed, c.handed);
    }
}

TEST(JsonArrayElements, ATakersErrorEndsTheReadingAndIsGivenBack)
{
    int handed = 0;
    const Status read = forEachJsonArrayElement("[1, 2, 3]", [&handed](JsonValue) -> Status {
        // The error on the second element must stop the reading, so the count stays at 2 and the
        // third is never handed over.
        if (++handed == 2)
            return Error{ErrorKind::TooLarge, QStringLiteral("enough")};
        return {};
    });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::TooLarge);
    EXPECT_EQ(read.error().message, QStringLiteral("enough"));
    EXPECT_EQ(handed, 2);
}
