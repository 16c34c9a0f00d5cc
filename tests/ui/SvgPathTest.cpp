/*
 * Checks the reader of SVG path data, parseSvgPath, against painter paths built by hand. A table
 * covers the grammar, comparing both paths as rounded text, so a wrong element shows up by kind
 * and place. Arcs are checked by their geometry, since their curve pieces are computed. The last
 * two tests feed in huge and random data and bound the number of elements that come out.
 * Throughout, malformed data is no error: what was read before the fault stays, and the rest is
 * dropped.
 */
#include "ui/looks/SvgPath.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace quillon::ui;

namespace {

// The path's elements as text, coordinates to four decimals, so two paths compare by value.
QString describe(const QPainterPath& path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Qt stores a cubic curve as three elements: "C" is the first control point, and two "c"
        // follow for the second control point and the end.
        const char* kind = e.type == QPainterPath::MoveToElement    ? "M"
                           : e.type == QPainterPath::LineToElement  ? "L"
                           : e.type == QPainterPath::CurveToElement ? "C"
                                                                    : "c";
        // Rounding hides the last bits of floating-point arithmetic, so a value reached by adding
        // offsets equals one written out as a literal.
        parts.append(QStringLiteral("%1 %2 %3")
                         .arg(kind)
                         .arg(std::round(e.x * 1e4) / 1e4)
                         .arg(std::round(e.y * 1e4) / 1e4));
    }
    return parts.join(" | ");
}

// Lets a path that takes several calls be written as one expression, as the initialisers of the
// test table need.
QPainterPath build(const std::function<void(QPainterPath&)>& steps)
{
    QPainterPath path;
    steps(path);
    return path;
}

// Each case reads its data and compares the result with the path drawn by hand. Where the data
// goes wrong, the expected path holds the commands completed before that point, and is empty if
// there were none.
TEST(SvgPath, TheGrammar)
{
    const struct
    {
        const char* name;
        const char* data;
        QPainterPath expected;
    } cases[] = {
        {"pairs after a move draw lines", "M1 2 3 4", build([](QPainterPath& p) {
             p.moveTo(1, 2);
             p.lineTo(3, 4);
         })},
        {"relative pairs after m", "m1 2 3 4", build([](QPainterPath& p) {
             p.moveTo(1, 2);
             // The second pair is relative to the first point: (1 + 3, 2 + 4) = (4, 6).
             p.lineTo(4, 6);
         })},
        {"separators, commas included, before the first number", "M,1,2\t\r\nL 3 , 4",
         build([](QPainterPath& p) {
             p.moveTo(1, 2);
             p.lineTo(3, 4);
         })},
        {"a number after Z stops the reader", "M0 0L10 0Z 5 5", build([](QPainterPath& p) {
             p.moveTo(0, 0);
             p.lineTo(10, 0);
             // Z takes no numbers, so the "5 5" after it can't be an implicit repetition: reading
             // ends there and the closed line stays.
             p.closeSubpath();
         })},
        {"after z the current point is the subpath start", "M1 2 z m 1 1",
         build([](QPainterPath& p) {
             p.moveTo(1, 2);
             p.closeSubpath();
             // Closing returns to (1, 2), and the relative move counts from there: (2, 3).
             p.moveTo(2, 3);
         })},
        {"two numbers in .5.5", "M.5.5", build([](QPainterPath& p) { p.moveTo(0.5, 0.5); })},
        {"a sign starts a number", "M1-2", build([](QPainterPath& p) { p.moveTo(1, -2); })},
        {"5. with an exponent", "M5.e1 0", build([](QPainterPath& p) { p.moveTo(50, 0); })},
        {"a signed exponent", "M1e+2 3", build([](QPainterPath& p) { p.moveTo(100, 3); })},
        {"1e leaves the e, which begins no number", "M1e 2", QPainterPath()},
        {"a form feed is no separator", "M1 2\f3 4",
         build([](QPainterPath& p) { p.moveTo(1, 2); })},
        {"no command first", "-1 2", QPainterPath()},
        {"hexadecimal and words are no numbers", "M0x1 2", QPainterPath()},
        {"a half-read command adds nothing", "M0 0L5",
         build([](QPainterPath& p) { p.moveTo(0, 0); })},
        {"H and V, absolute and relative", "M1 1H5V7h-2v-3", build([](QPainterPath& p) {
             // H and V change one coordinate and keep the other: H5 gives (5, 1), V7 gives (5, 7),
             // h-2 gives (3, 7) and v-3 gives (3, 4).
             p.moveTo(1, 1);
             p.lineTo(5, 1);
             p.lineTo(5, 7);
             p.lineTo(3, 7);
             p.lineTo(3, 4);
         })},
        {"implicit repetition of L", "M0 0L1 1 2 2", build([](QPainterPath& p) {
             p.moveTo(0, 0);
             p.lineTo(1, 1);
             p.lineTo(2, 2);
         })},
        {"c offsets all three points", "M1 1c1 0 2 0 3 3", build([](QPainterPath& p) {
             p.moveTo(1, 1);
             // All three points are offsets from the start of the curve, (1, 1), and not from one
             // another: 1 0 gives (2, 1), 2 0 gives (3, 1) and 3 3 gives (4, 4).
             p.cubicTo(2, 1, 3, 1, 4, 4);
         })},
        {"S reflects the last cubic control", "M0 0C0 5 5 5 5 0S10 -5 10 0",
         build([](QPainterPath& p) {
             p.moveTo(0, 0);
             p.cubicTo(0, 5, 5, 5, 5, 0);
             // The first control point is the previous one, (5, 5), mirrored through the current
             // point (5, 0): (2 * 5 - 5, 2 * 0 - 5) = (5, -5).
             p.cubicTo(5, -5, 10, -5, 10, 0);
         })},
        {"T reflects the last quadratic control", "M0 0Q5 5 10 0T20 0", build([](QPainterPath& p) {
             p.moveTo(0, 0);
             p.quadTo(5, 5, 10, 0);
             // The control point (5, 5) mirrored through (10, 0) is (15, -5).
             p.quadTo(15, -5, 20, 0);
         })},
        {"S after Q starts at the current point", "M0 0Q5 5 10 0S15 5 20 0",
         build([](QPainterPath& p) {
             p.moveTo(0, 0);
             p.quadTo(5, 5, 10, 0);
             // The curve before is quadratic, so there is no cubic control point to mirror, and
             // the current point (10, 0) stands in as the first one.
             p.cubicTo(10, 0, 15, 5, 20, 0);
         })},
        {"an arc back to its start draws nothing", "M3 3A1 1 0 0 1 3 3",
         build([](QPainterPath& p) { p.moveTo(3, 3); })},
        {"an arc without radius is a line", "M0 0A0 5 0 0 1 10 0", build([](QPainterPath& p) {
             p.moveTo(0, 0);
             p.lineTo(10, 0);
         })},
        {"an arc flag other than 0 or 1 stops", "M0 0A5 5 0 2 1 10 0",
         build([](QPainterPath& p) { p.moveTo(0, 0); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(parseSvgPath(c.data)), describe(c.expected));
    }
}

TEST(SvgPath, AHalfCircleIsTwoQuarterPiecesEndingExactlyOnItsEnd)
{
    // Radius 1 is too small for the chord of 10: the radii grow to 5.
    for (const char* data : {"M0 0A1 1 0 0 1 10 0", "M0 0A5 5 0 1010 0"}) {
        SCOPED_TRACE(data);
        const QPainterPath path = parseSvgPath(data);
        // One move and two cubics of three elements each: 1 + 2 * 3 = 7. Element 3 is thus where
        // the pieces meet and element 6 the end. ASSERT, since the lines below index up to 6.
        ASSERT_EQ(path.elementCount(), 7) << describe(path).toStdString();
        // Compared without tolerance: the arc must end on the very numbers given, or later
        // relative commands would start slightly off.
        EXPECT_EQ(path.elementAt(6).x, 10.0);
        EXPECT_EQ(path.elementAt(6).y, 0.0);
        // The middle of the half circle, 5 from the centre (5, 0).
        EXPECT_NEAR(std::hypot(path.elementAt(3).x - 5, path.elementAt(3).y), 5, 1e-9);
        EXPECT_NEAR(std::abs(path.elementAt(3).y), 5, 1e-9);
    }
    // The compact flags read 1 and 0, then x = 10: sweep 0 runs through positive y (downwards),
    // sweep 1 through negative y.
    EXPECT_NEAR(parseSvgPath("M0 0A5 5 0 1010 0").elementAt(3).y, 5, 1e-9);
    EXPECT_NEAR(parseSvgPath("M0 0A5 5 0 0110 0").elementAt(3).y, -5, 1e-9);
    // Three quarters of a circle: three pieces.
    EXPECT_EQ(parseSvgPath("M5 0A5 5 0 1 1 0 5").elementCount(), 1 + 3 * 3);
}

TEST(SvgPath, AbsurdDataEndsWithoutHangingOrGrowingBeyondItsLength)
{
    // A million implicit repetitions: one line per pair.
    QString repeated = QStringLiteral("M0 0L");
    // Every pair has a new x, so no line has zero length. That matters because QPainterPath leaves
    // out a line to the point it already stands on, which would spoil the exact count below.
    for (int i = 1; i <= 500000; ++i)
        repeated += QString::number(i) + u' ' + QString::number(i % 7) + u' ';
    EXPECT_EQ(parseSvgPath(repeated).elementCount(), 500001);
    // A number of a hundred thousand digits, and numbers beyond a double (infinite coordinates,
    // which the path refuses).
    const QPainterPath longNumber = parseSvgPath("M" + QString(100000, '0') + "1 2");
    ASSERT_EQ(longNumber.elementCount(), 1);
    EXPECT_EQ(longNumber.elementAt(0).x, 1.0);
    // Either outcome is allowed, an empty path or a single move: what counts is that the reader
    // returns and adds no more.
    EXPECT_LE(parseSvgPath("M" + QString(100000, '9') + " 1").elementCount(), 1);
    EXPECT_LE(parseSvgPath("M1e999999 0").elementCount(), 1);
    // An arc of infinite radius or end point is skipped, never drawn in pieces without end.
    EXPECT_LE(parseSvgPath("M0 0A1e999 1 0 0 1 10 0").elementCount(), 2);
    EXPECT_LE(parseSvgPath("M0 0A1 1 1e999 0 1 1e999 0").elementCount(), 2);
    // The end point differs from the start by almost nothing, yet is not equal to it, and the
    // large-arc flag asks for the long way round. At most a full circle may come out: a move and
    // four pieces, 13 elements.
    EXPECT_LE(parseSvgPath("M0 0a5 5 0 1 1 1e-320 0").elementCount(), 1 + 4 * 3);
}

TEST(SvgPath, RandomDataNeverBreaksTheReader)
{
    // Holds every command letter in both cases, the characters of numbers and the separators, plus
    // a form feed and an x, which the grammar refuses. 0 and 1 are listed twice and so come up
    // twice as often as the other digits.
    const QByteArray alphabet = "MmLlHhVvCcSsQqTtAaZz0123456789+-.eE ,\t\n\f01x";
    // The fixed seed gives the same strings in every run, so a failure can be repeated.
    QRandomGenerator random(20261226);
    for (int run = 0; run < 20000; ++run) {
        // From 0 to 119 characters: the empty string is among them, which is why the bound below
        // uses length + 1.
        const int length = int(random.bounded(120));
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes.append(random.bounded(10) == 0 ? char(random.bounded(256))
                                                 : alphabet[int(random.bounded(alphabet.size()))]);
        // Latin-1 turns each byte into exactly one character, so length still counts the
        // characters the reader sees.
        const QPainterPath path = parseSvgPath(QString::fromLatin1(bytes));
        // Every command adds at most 13 elements (a four-piece arc and its move).
        ASSERT_LE(path.elementCount(), 13 * (length + 1)) << bytes.toStdString();
    }
}

} // namespace
