/*
 * Turns path text into a QPainterPath in two layers. A scanner walks the UTF-8 bytes and yields
 * numbers and arc flags; a reader on top of it takes one command per turn of its loop, collects
 * that command's arguments and appends lines or curves. Between commands the reader carries the
 * current point, the subpath's start, the command in force and the last control point, all in
 * absolute coordinates. A command whose arguments cannot all be read adds no segment and ends the
 * reading.
 */
#include "ui/looks/SvgPath.h"

#include <QPointF>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace quillon::ui {

namespace {

constexpr double kQuarterTurn = M_PI / 2;
const char kCommandLetters[] = "MmLlHhVvCcSsQqTtAaZz";

bool isSeparator(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == ',';
}

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

bool isCommand(char byte)
{
    // strchr also finds the terminating zero, so '\0', which peek() gives at the end of the data,
    // must be ruled out first.
    return byte != '\0' && std::strchr(kCommandLetters, byte) != nullptr;
}

// strtod in the C locale, whatever the user's locale says the decimal point is.
double toDouble(const QByteArray& text, bool& whole)
{
    // Built once on the first call and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale);
    // True when strtod_l consumed the entire slice; number() rejects the value otherwise.
    whole = end == text.constData() + text.size();
    return value;
}

class PathReader
{
public:
    // Characters outside ASCII become bytes that are no command, digit or separator, so reading
    // stops at them.
    explicit PathReader(const QString& data)
        : m_scan(data.toUtf8())
    {
    }
    QPainterPath read();

private:
    // Each gives false when its arguments cannot be read: the reader stops there.
    bool moveOrLine(char command, bool relative);
    bool horizontalOrVertical(char command, bool relative);
    bool cubic(bool smooth, bool relative);
    bool quadratic(bool smooth, bool relative);
    bool arc(bool relative);
    void close();
    std::optional<QPointF> point(bool relative);
    void arcTo(double rx, double ry, double angle, bool large, bool sweep, QPointF end);

    SvgPathScanner m_scan;
    QPainterPath m_path;
    QPointF m_current;
    // Where the last M or m landed; closing the subpath returns the current point here.
    QPointF m_start;
    // The command in force, reused when arguments follow without a new letter; '\0' when a letter
    // is required.
    char m_command = '\0';
    // The last curve's control point, in absolute coordinates, for a smooth curve to mirror. At
    // most one of the two is set, since every drawing command clears the one it does not set.
    std::optional<QPointF> m_cubicControl;
    std::optional<QPointF> m_quadraticControl;
};

std::optional<QPointF> PathReader::point(bool relative)
{
    const std::optional<double> x = m_scan.number();
    if (!x)
        return std::nullopt;
    const std::optional<double> y = m_scan.number();
    if (!y)
        return std::nullopt;
    const QPointF read(*x, *y);
    // m_current changes only after a command's last argument is read, so all the points of one
    // relative curve are measured from the curve's start.
    return relative ? m_current + read : read;
}

QPainterPath PathReader::read()
{
    while (true) {
        m_scan.skipSeparators();
        if (m_scan.atEnd())
            return m_path;
        if (isCommand(m_scan.peek())) {
            m_command = m_scan.peek();
            m_scan.advance();
        } else if (m_command == '\0') {
            // Arguments with no command in force: at the very start, or after a Z.
            return m_path;
        }
        // In ASCII lower-case letters lie above upper-case ones and differ by bit 0x20: 'c' (0x63)
        // is relative and becomes 'C' (0x43).
        const bool relative = m_command >= 'a';
        const char upper = char(m_command & ~0x20);
        bool read = true;
        switch (upper) {
        case 'M':
        case 'L':
            read = moveOrLine(upper, relative);
            break;
        case 'H':
        case 'V':
            read = horizontalOrVertical(upper, relative);
            break;
        case 'C':
        case 'S':
            read = cubic(upper == 'S', relative);
            break;
        case 'Q':
        case 'T':
            read = quadratic(upper == 'T', relative);
            break;
        case 'A':
            read = arc(relative);
            break;
        case 'Z':
            close();
            break;
        }
        if (!read)
            return m_path;
    }
}

bool PathReader::moveOrLine(char command, bool relative)
{
    const std::optional<QPointF> to = point(relative);
    if (!to)
        return false;
    if (command == 'M') {
        m_path.moveTo(*to);
        m_start = *to;
        // Further pairs after a move draw lines.
        m_command = relative ? 'l' : 'L';
    } else {
        m_path.lineTo(*to);
    }
    m_current = *to;
    m_cubicControl.reset();
    m_quadraticControl.reset();
    return true;
}

bool PathReader::horizontalOrVertical(char command, bool relative)
{
    const std::optional<double> value = m_scan.number();
    if (!value)
        return false;
    QPointF to = m_current;
    // From (3, 4), "h5" goes to (8, 4) and "H5" to (5, 4).
    if (command == 'H')
        to.setX(relative ? m_current.x() + *value : *value);
    else
        to.setY(relative ? m_current.y() + *value : *value);
    m_path.lineTo(to);
    m_current = to;
    m_cubicControl.reset();
    m_quadraticControl.reset();
    return true;
}

bool PathReader::cubic(bool smooth, bool relative)
{
    // A smooth curve mirrors the previous control point about the current point: at (10, 10) with
    // a control at (8, 6) it starts toward (12, 14). Without a preceding cubic the control is the
    // current point itself.
    QPointF first = m_cubicControl ? 2 * m_current - *m_cubicControl : m_current;
    if (!smooth) {
        const std::optional<QPointF> given = point(relative);
        if (!given)
            return false;
        first = *given;
    }
    const std::optional<QPointF> second = point(relative);
    if (!second)
        return false;
    const std::optional<QPointF> to = point(relative);
    if (!to)
        return false;
    m_path.cubicTo(first, *second, *to);
    m_current = *to;
    m_cubicControl = *second;
    m_quadraticControl.reset();
    return true;
}

bool PathReader::quadratic(bool smooth, bool relative)
{
    QPointF control = m_quadraticControl ? 2 * m_current - *m_quadraticControl : m_current;
    if (!smooth) {
        const std::optional<QPointF> given = point(relative);
        if (!given)
            return false;
        control = *given;
    }
    const std::optional<QPointF> to = point(relative);
    if (!to)
        return false;
    m_path.quadTo(control, *to);
    m_current = *to;
    // A mirrored control is stored too, so a run of T commands keeps mirroring from one curve to
    // the next.
    m_quadraticControl = control;
    m_cubicControl.reset();
    return true;
}

bool PathReader::arc(bool relative)
{
    // Each read depends on the one before, so the first failure skips the rest and leaves `to`
    // empty.
    const std::optional<double> rx = m_scan.number();
    const std::optional<double> ry = rx ? m_scan.number() : std::nullopt;
    const std::optional<double> angle = ry ? m_scan.number() : std::nullopt;
    const std::optional<bool> large = angle ? m_scan.flag() : std::nullopt;
    const std::optional<bool> sweep = large ? m_scan.flag() : std::nullopt;
    const std::optional<QPointF> to = sweep ? point(relative) : std::nullopt;
    if (!to)
        return false;
    arcTo(*rx, *ry, *angle, *large, *sweep, *to);
    m_current = *to;
    m_cubicControl.reset();
    m_quadraticControl.reset();
    return true;
}

// The endpoint-to-centre conversion of SVG 1.1 (implementation notes F.6.5 and F.6.6), cut
// into cubic pieces of at most a quarter turn.
void PathReader::arcTo(double rx, double ry, double angle, bool large, bool sweep, QPointF end)
{
    const QPointF from = m_current;
    // With equal ends x1p and y1p would both be zero, and so would the divisor in the formula for
    // c.
    if (from == end)
        return;
    if (rx == 0 || ry == 0) {
        m_path.lineTo(end);
        return;
    }
    rx = std::abs(rx);
    ry = std::abs(ry);
    const double phi = angle * M_PI / 180;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double dx = (from.x() - end.x()) / 2;
    const double dy = (from.y() - end.y()) / 2;
    // Half the chord, turned into the ellipse's own axes.
    const double x1p = cosPhi * dx + sinPhi * dy;
    const double y1p = -sinPhi * dx + cosPhi * dy;
    // Above 1 the radii are too small to span the ends, and both grow by the same factor. From (0,
    // 0) to (4, 0) with radii of 1, lambda is 4, the radii become 2 and the centre falls on the
    // midpoint (2, 0).
    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    // Rounding can push the numerator just below zero when the radii barely reach; max keeps the
    // root real.
    double c = std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) /
                                           (rx2 * y1p * y1p + ry2 * x1p * x1p)));
    // Two ellipses pass through both ends; the sign picks the centre that suits the two flags.
    if (large == sweep)
        c = -c;
    const double cxp = c * rx * y1p / ry;
    const double cyp = -c * ry * x1p / rx;
    const QPointF centre(cosPhi * cxp - sinPhi * cyp + (from.x() + end.x()) / 2,
                         sinPhi * cxp + cosPhi * cyp + (from.y() + end.y()) / 2);
    // The arc's start and end as seen from the centre, scaled to a unit circle so that plain
    // angles apply.
    const QPointF u((x1p - cxp) / rx, (y1p - cyp) / ry);
    const QPointF v((-x1p - cxp) / rx, (-y1p - cyp) / ry);
    const double theta1 = std::atan2(u.y(), u.x());
    // atan2 gives the shorter way round, within half a turn either way. The sweep flag then fixes
    // the direction: -90° with sweep set becomes 270°, drawn in three pieces.
    double delta = std::atan2(u.x() * v.y() - u.y() * v.x(), u.x() * v.x() + u.y() * v.y());
    if (!sweep && delta > 0)
        delta -= 2 * M_PI;
    else if (sweep && delta < 0)
        delta += 2 * M_PI;
    // Arguments that are not finite give no arc: nothing sensible can be drawn from them.
    if (!std::isfinite(delta) || !std::isfinite(theta1) || !std::isfinite(centre.x()) ||
        !std::isfinite(centre.y()) || !std::isfinite(rx) || !std::isfinite(ry))
        return;
    // |delta| is at most a full turn, so there are at most four pieces.
    const int pieces = std::max(1, int(std::ceil(std::abs(delta) / kQuarterTurn - 1e-12)));
    const double step = delta / pieces;
    // The handle length, as a share of the tangent, that makes a cubic follow the arc: about
    // 0.5523 for a quarter turn. It takes the sign of step, so the handles also point the right
    // way when the angle decreases.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto onEllipse = [&](double theta) {
        return centre + QPointF(rx * cosPhi * std::cos(theta) - ry * sinPhi * std::sin(theta),
                                rx * sinPhi * std::cos(theta) + ry * cosPhi * std::sin(theta));
    };
    // The derivative of onEllipse by theta.
    const auto tangent = [&](double theta) {
        return QPointF(-rx * cosPhi * std::sin(theta) - ry * sinPhi * std::cos(theta),
                       -rx * sinPhi * std::sin(theta) + ry * cosPhi * std::cos(theta));
    };
    for (int i = 0; i < pieces; ++i) {
        const double a = theta1 + i * step;
        const double b = a + step;
        // The last piece ends on the given point itself rather than a computed one, so rounding
        // leaves no gap before the next segment.
        const QPointF p3 = i == pieces - 1 ? end : onEllipse(b);
        m_path.cubicTo(onEllipse(a) + k * tangent(a), p3 - k * tangent(b), p3);
    }
}

void PathReader::close()
{
    m_path.closeSubpath();
    m_current = m_start;
    // Z takes no arguments. Were it left in force, stray bytes after it would close the path again
    // and again without consuming input, and read() would never return.
    m_command = '\0';
    m_cubicControl.reset();
    m_quadraticControl.reset();
}

} // namespace

void SvgPathScanner::skipSeparators()
{
    while (!atEnd() && isSeparator(m_bytes[m_pos]))
        ++m_pos;
}

// Finds the number's extent by hand and converts just that slice, so numbers may touch: "10-5"
// gives 10 and -5, and "1.5.5" gives 1.5 and .5.
std::optional<double> SvgPathScanner::number()
{
    skipSeparators();
    const qsizetype start = m_pos;
    qsizetype pos = m_pos;
    // Reads as '\0' past the end, so the look-ahead below needs no bounds checks.
    const auto at = [&](qsizetype i) { return i < m_bytes.size() ? m_bytes[i] : '\0'; };
    if (at(pos) == '+' || at(pos) == '-')
        ++pos;
    bool digits = false;
    while (isDigit(at(pos))) {
        ++pos;
        digits = true;
    }
    if (at(pos) == '.') {
        bool fraction = false;
        ++pos;
        while (isDigit(at(pos))) {
            ++pos;
            fraction = true;
        }
        // "5." and ".5" are numbers, a lone "." is not.
        if (!digits && !fraction)
            return std::nullopt;
    } else if (!digits) {
        return std::nullopt;
    }
    // The exponent counts only if it has a digit; in "2em" the number is 2 and the cursor stays at
    // the "e".
    if (at(pos) == 'e' || at(pos) == 'E') {
        qsizetype exponent = pos + 1;
        if (at(exponent) == '+' || at(exponent) == '-')
            ++exponent;
        if (isDigit(at(exponent))) {
            while (isDigit(at(exponent)))
                ++exponent;
            pos = exponent;
        }
    }
    bool whole = false;
    const double value = toDouble(m_bytes.mid(start, pos - start), whole);
    if (!whole)
        return std::nullopt;
    // The cursor moves only once the conversion has succeeded.
    m_pos = pos;
    return value;
}

// Takes a single character, so flags may be packed against what follows: "0110" reads as flags 0
// and 1, then the number 10.
std::optional<bool> SvgPathScanner::flag()
{
    skipSeparators();
    if (peek() != '0' && peek() != '1')
        return std::nullopt;
    const bool set = peek() == '1';
    advance();
    return set;
}

QPainterPath parseSvgPath(const QString& data)
{
    return PathReader(data).read();
}

} // namespace quillon::ui
