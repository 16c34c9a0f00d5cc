/*
 * Checks the text helpers against tables of literal cases: script and width classes, scalars,
 * graphemes, normalisation, case, transliteration and regular expressions. Most tests only compare
 * results, but ThreadsShareOneTransform measures memory. It sets the heap held by threads that
 * transliterate against that of idle threads and the size of one ICU transform. There the order
 * counts: what is allocated once must exist before the readings, or it would be charged to the
 * wrong one.
 */
#include "core/Text.h"

#include "tests/support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <unicode/translit.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

using namespace quillon::text;
using quillon::testing::heapInUse;

namespace {
// The same word in two encodings: here the accented letter is one UTF-16 unit, making four in all;
// below it is an e and a combining accent, making five.
const QString kComposed = QStringLiteral("caf\u00e9");
const QString kDecomposed = QStringLiteral("cafe\u0301");
// Three emoji of two units each and two joiners: eight UTF-16 units that form one grapheme.
const QString kFamily = QStringLiteral("👨‍👩‍👧");
const QString kFlag = QStringLiteral("🇨🇳");

// The heap that `threads` threads, each having done `work`, hold while they stay alive as pool
// threads do. Each allocates first, so every one has an arena either way.
std::int64_t heapHeldByThreads(int threads, const std::function<void()>& work)
{
    static std::atomic<void*> sink;
    // `done` holds the reading back until each thread has finished its work; `release` keeps the
    // threads alive until it is taken, because a thread that exits gives back what it held for
    // itself.
    std::latch done(threads);
    std::latch release(1);
    // Taken before the threads are made, so the result includes their own cost. The test subtracts
    // a run with empty work to remove it.
    const std::int64_t before = heapInUse();
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i)
        running.emplace_back([&] {
            sink = std::malloc(64);
            std::free(sink.load());
            work();
            done.count_down();
            release.wait();
        });
    done.wait();
    const std::int64_t held = heapInUse() - before;
    release.count_down();
    // The threads use the latches and `work` by reference, so they must be joined before this
    // function returns.
    for (std::thread& thread : running)
        thread.join();
    return held;
}

// The heap one more instance of the transform takes.
std::int64_t heapOfOneTransform(const QString& transformId)
{
    const std::int64_t before = heapInUse();
    UErrorCode status = U_ZERO_ERROR;
    // Asks ICU directly and not through transliterate(), so that a new instance is built and not a
    // shared one.
    const std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
        icu::UnicodeString(reinterpret_cast<const UChar*>(transformId.utf16()),
                           int32_t(transformId.size())),
        UTRANS_FORWARD, status));
    // `made` is still alive when the heap is read, so its memory counts. A result of 0 stands for
    // a transform that could not be made, which the test rejects before comparing.
    return U_SUCCESS(status) && made ? heapInUse() - before : 0;
}
} // namespace

TEST(Scripts, EachCheckCoversExactlyItsBlocks)
{
    struct Case
    {
        char32_t scalar;
        bool han;
        bool kana;
        // Not the union of the two checks above with Hangul: 0x31F0 is kana and 0xF900 is Han, yet
        // both are false here.
        bool kanaHanOrHangul;
    };
    // Both ends of every block, and the scalars just outside them.
    const Case cases[] = {
        {U'a', false, false, false},   {0x3000, false, false, false},
        {0x303F, false, false, false}, {0x3040, false, true, true},
        {U'あ', false, true, true},    {0x30FF, false, true, true},
        {0x3100, false, false, false}, {0x31EF, false, false, false},
        {0x31F0, false, true, false},  {0x31FF, false, true, false},
        {0x33FF, false, false, false}, {0x3400, true, false, true},
        {0x4DBF, true, false, true},   {0x4DC0, false, false, false},
        {0x4DFF, false, false, false}, {0x4E00, true, false, true},
        {U'中', true, false, true},    {0x9FFF, true, false, true},
        {0xA000, false, false, false}, {0xABFF, false, false, false},
        {0xAC00, false, false, true},  {U'한', false, false, true},
        {0xD7AF, false, false, true},  {0xD7B0, false, false, false},
        {0xF8FF, false, false, false}, {0xF900, true, false, false},
        {0xFAFF, true, false, false},  {0xFB00, false, false, false},
        {0xFF01, false, false, false}, {0x20000, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(uint(c.scalar), 16).toStdString());
        EXPECT_EQ(isHanIdeograph(c.scalar), c.han);
        EXPECT_EQ(isKana(c.scalar), c.kana);
        EXPECT_EQ(isKanaHanOrHangul(c.scalar), c.kanaHanOrHangul);
    }
    static_assert(isHanIdeograph(U'字') && !isKana(U'字'), "the checks work at compile time");
}

TEST(Scripts, WideEastAsianTextIsOneSpanAndTheFullwidthForms)
{
    // The span from 0x3000 to 0x9FFF is taken whole, so 0x4DC0 is wide although it is no Han
    // ideograph, while Hangul at 0xAC00 is not wide.
    const std::pair<char32_t, bool> cases[] = {
        {0x2FFF, false}, {0x3000, true},  {0x3105, true},  {0x4DC0, true},  {0x9FFF, true},
        {0xA000, false}, {0xAC00, false}, {0xFEFF, false}, {0xFF00, true},  {0xFFEF, true},
        {0xFFF0, false}, {U'a', false},   {0x20000, false},
    };
    for (const auto& [scalar, wide] : cases) {
        SCOPED_TRACE(QString::number(uint(scalar), 16).toStdString());
        EXPECT_EQ(isWideEastAsian(scalar), wide);
    }
}

TEST(Scalars, TheEndsOfATextAreWholeScalars)
{
    struct Case {
        QString text;
        char32_t first;
        char32_t last;
    };
    // Half of a surrogate pair without its partner; it comes back as its own value, neither
    // dropped nor joined to its neighbour.
    const QString loneHigh(QChar(char16_t(0xD83D)));
    const Case cases[] = {
        {QString(), 0, 0},
        {QStringLiteral("a"), U'a', U'a'},
        {QStringLiteral("说好"), U'说', U'好'},
        {QStringLiteral("😀 ok 🎉"), U'😀', U'🎉'},
        {loneHigh + QStringLiteral("x") + loneHigh, 0xD83D, 0xD83D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(firstScalar(c.text), c.first);
        EXPECT_EQ(lastScalar(c.text), c.last);
    }
}

TEST(Graphemes, CountsUserPerceivedCharacters)
{
    struct Case
    {
        QString text;
        qsizetype count;
    } cases[] = {{kComposed, 4},
                 {kDecomposed, 4},
                 {kFamily, 1},
                 {kFlag + kFlag, 2},
                 {QStringLiteral("中文字"), 3},
                 {QString(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text.toStdString();
}

TEST(Graphemes, CuttingNeverSplitsACluster)
{
    EXPECT_EQ(cutGraphemes(kDecomposed, 4), kDecomposed);
    // Four graphemes here are five UTF-16 units; a cut after four units would lose the accent.
    EXPECT_EQ(cutGraphemes(QString(kDecomposed + "x"), 4), kDecomposed);
    EXPECT_EQ(cutGraphemes(QString(QStringLiteral("a") + kFamily + "b"), 2),
              QStringLiteral("a") + kFamily);
    EXPECT_EQ(cutGraphemes(QStringLiteral("中文字"), 2), QStringLiteral("中文"));
    EXPECT_EQ(cutGraphemes(QStringLiteral("ab"), 10), QStringLiteral("ab"));
    EXPECT_EQ(cutGraphemes(QStringLiteral("ab"), 0), QString());
}

TEST(Graphemes, RangesWidenToClusterBoundaries)
{
    const QString text = QString(QStringLiteral("a") + kFamily + "b");
    // The range starts at unit 2 and is one unit long, inside the family that begins at 1, so it
    // widens to that whole cluster.
    EXPECT_EQ(alignToGraphemes(text, {2, 1}), (Utf16Range{1, kFamily.size()}));
    EXPECT_EQ(substring(text, {0, 1}), QStringLiteral("a"));
    // A length that runs past the end is cut to what the text has left, here one unit.
    EXPECT_EQ(substring(text, {text.size() - 1, 5}), QStringLiteral("b"));
}

TEST(Normalisation, ComposedAndDecomposedAreCanonicallyEqual)
{
    // QString compares code units, so the two encodings differ until they are normalised.
    EXPECT_NE(kComposed, kDecomposed);
    EXPECT_TRUE(canonicallyEqual(kComposed, kDecomposed));
    EXPECT_FALSE(canonicallyEqual(kComposed, QStringLiteral("cafe")));
    EXPECT_EQ(nfc(kDecomposed), kComposed);
    EXPECT_EQ(nfd(kComposed), kDecomposed);
}

TEST(Case, RootLowerCasingIgnoresTurkishRules)
{
    EXPECT_EQ(rootLower(QStringLiteral("İSTANBUL Straße")), QStringLiteral("i̇stanbul straße"));
    EXPECT_EQ(rootLower(QStringLiteral("ÀÉ")), QStringLiteral("àé"));
}

TEST(Transliteration, IcuTransforms)
{
    EXPECT_EQ(transliterate(QStringLiteral("漢語"), QStringLiteral("Traditional-Simplified")),
              QStringLiteral("汉语"));
    const auto pinyin = transliterate(QStringLiteral("中文"), QStringLiteral("Han-Latin"));
    ASSERT_TRUE(pinyin);
    EXPECT_EQ(*pinyin, QStringLiteral("zhōng wén"));
    // An unknown transform gives an empty optional and not the input unchanged.
    EXPECT_FALSE(transliterate(QStringLiteral("x"), QStringLiteral("No-Such-Transform")));
}

TEST(Transliteration, ThreadsShareOneTransform)
{
    if (!quillon::testing::kGlibcHeap)
        GTEST_SKIP() << quillon::testing::kNotGlibcHeap;
    const QString transformId = QStringLiteral("Han-Latin");
    ASSERT_TRUE(transliterate(u"中文", transformId)); // ICU's registry and the transform, once
    const std::int64_t oneTransform = heapOfOneTransform(transformId);
    ASSERT_GT(oneTransform, 0);
    constexpr int kThreads = 8;
    // The first threads make the arenas that later ones take over.
    heapHeldByThreads(kThreads, [] {});
    // Measured with the same number of threads but no work, so the difference below is what
    // transliterating adds.
    const std::int64_t idle = heapHeldByThreads(kThreads, [] {});
    const std::int64_t transliterating =
        heapHeldByThreads(kThreads, [&] { transliterate(u"中文", transformId); });
    // With a transform for each thread the difference would be about eight times `oneTransform`;
    // staying below one shows that they share.
    EXPECT_LT(transliterating - idle, oneTransform)
        << kThreads << " threads that transliterated held " << transliterating
        << " bytes, idle ones " << idle << "; one transform takes " << oneTransform;
}

TEST(Regex, NamedGroupsGiveTheirText)
{
    const Regex regex(QStringLiteral("(?<word>[a-z]+)-(?<number>\\d+)"));
    ASSERT_TRUE(regex.isValid());
    const QString subject = QStringLiteral("x abc-12 de-3");
    const auto matches = regex.allMatches(subject);
    // The lone x is no match, since the pattern needs a hyphen and digits after the word.
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].group("word", subject), QStringLiteral("abc"));
    EXPECT_EQ(matches[1].group("number", subject), QStringLiteral("3"));
    EXPECT_FALSE(matches[0].group("missing", subject));
    // A range is a start and a length: "abc-12" begins at unit 2 and is six units long.
    EXPECT_EQ(matches[0].range, (Utf16Range{2, 6}));
}

TEST(Regex, OptionsReplacementAndErrors)
{
    const Regex vendor(QStringLiteral("soniox"), Regex::CaseInsensitive);
    EXPECT_EQ(vendor.replaceAll(QStringLiteral("SONIOX and Soniox"), u"provider"),
              QStringLiteral("provider and provider"));
    // A bad pattern does not throw: the object reports itself as invalid, keeps an error text and
    // matches nothing, even where the subject holds the word itself.
    const Regex broken(QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.error().isEmpty());
    EXPECT_FALSE(broken.contains(QStringLiteral("unclosed")));
}
