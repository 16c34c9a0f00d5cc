/*
 * Fills the placeholders of a text with typed arguments. format() walks the pattern once, lets
 * parsePlaceholder() recognise what follows a '%' and render() turn the chosen argument into text.
 * Both answer nullopt for what they cannot handle, and format() then keeps the pattern's own
 * characters. Inserted text is not scanned again, so an argument containing "%@" appears as it is.
 */
#include "core/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace quillon {

namespace {

struct Placeholder
{
    qsizetype length = 0;         // characters of the pattern it covers
    std::optional<int> position;  // "%2$@" gives 2
    std::optional<int> precision; // "%.1f" gives 1
    QChar conversion;             // '@', 'd', 'i', 'u', 'f', 's'
};

// Parses the placeholder starting at pattern[at] == '%'; nullopt when it is not one we know.
std::optional<Placeholder> parsePlaceholder(const QString& pattern, qsizetype at)
{
    Placeholder placeholder;
    qsizetype i = at + 1;
    // Stops after three digits, so the value stays at 999 or below and cannot overflow. False when
    // there is no digit at all.
    auto readNumber = [&](int& out) {
        const qsizetype start = i;
        out = 0;
        while (i < pattern.size() && pattern[i].isDigit() && i - start < 3)
            out = out * 10 + pattern[i++].digitValue();
        return i > start;
    };
    int number = 0;
    const qsizetype beforeNumber = i;
    if (readNumber(number) && i < pattern.size() && pattern[i] == u'$' && number > 0) {
        placeholder.position = number;
        ++i;
    } else {
        // Digits without a '$' are not a position. Field widths are not supported, so "%5d" is
        // read again from the 5, which is no conversion, and stays as written.
        i = beforeNumber;
    }
    if (i < pattern.size() && pattern[i] == u'.') {
        ++i;
        if (!readNumber(number))
            return std::nullopt;
        placeholder.precision = number;
    }
    while (i < pattern.size() && pattern[i] == u'l')
        ++i; // length modifiers: the argument's own type decides
    if (i >= pattern.size())
        return std::nullopt;
    const QChar conversion = pattern[i];
    if (!QStringLiteral("@diufs").contains(conversion))
        return std::nullopt;
    placeholder.conversion = conversion;
    placeholder.length = i + 1 - at;
    return placeholder;
}

std::optional<QString> render(const Placeholder& placeholder, const FormatArg& arg)
{
    const auto& value = arg.value();
    const QChar c = placeholder.conversion;
    if (c == u'@' || c == u's') {
        if (const auto* text = std::get_if<QString>(&value))
            return *text;
        if (const auto* integer = std::get_if<std::int64_t>(&value))
            return QString::number(*integer);
        // Here a double gets Qt's default six significant digits, so 3.14159265 becomes "3.14159";
        // a precision counts for 'f' alone.
        return QString::number(std::get<double>(value));
    }
    if (c == u'f') {
        double number = 0;
        if (const auto* integer = std::get_if<std::int64_t>(&value))
            number = double(*integer);
        else if (const auto* real = std::get_if<double>(&value))
            number = *real;
        else
            return std::nullopt;
        // C's rounding, as the texts were written against it; the format string is our own.
        char buffer[512];
        // The cap keeps the longest result within the buffer: a sign, 309 digits, the point and
        // 100 decimals make 411 characters.
        const int precision = std::min(placeholder.precision.value_or(6), 100);
        std::snprintf(buffer, sizeof buffer, "%.*f", precision, number);
        return QString::fromLatin1(buffer);
    }
    // d, i, u
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return QString::number(*integer);
    // The fraction is cut off, not rounded: 2.9 gives "2". Infinity and NaN leave the placeholder
    // in place.
    if (const auto* real = std::get_if<double>(&value); real && std::isfinite(*real))
        return QString::number(static_cast<std::int64_t>(*real));
    return std::nullopt;
}

} // namespace

QString format(const QString& pattern, const std::vector<FormatArg>& args)
{
    QString out;
    out.reserve(pattern.size());
    std::size_t nextSequential = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern[i] != u'%') {
            out += pattern[i++];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        const auto placeholder = parsePlaceholder(pattern, i);
        if (!placeholder) {
            // Copies just the '%'; what follows is then read as plain text, so "50% off" comes out
            // unchanged.
            out += pattern[i++];
            continue;
        }
        // Explicit positions do not move the sequential count: "%2$@ %@" with "a", "b" gives "b
        // a". A placeholder that fails to render still uses up its turn, so later ones keep their
        // arguments.
        const std::size_t index =
            placeholder->position ? std::size_t(*placeholder->position - 1) : nextSequential++;
        std::optional<QString> rendered;
        if (index < args.size())
            rendered = render(*placeholder, args[index]);
        out += rendered ? *rendered : pattern.mid(i, placeholder->length);
        i += placeholder->length;
    }
    return out;
}

} // namespace quillon
