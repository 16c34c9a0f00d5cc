/*
 * Holds one process-wide argument list and reads numbers from it: numericOption finds the first
 * match of a word, and numericArgument parses the argument after it.
 */
#include "diagnostics/CommandLine.h"

#include <cstdlib>
#include <locale.h>

namespace quillon::diagnostics {

namespace {
QStringList g_arguments;
}

const QStringList& arguments()
{
    return g_arguments;
}

void setArguments(QStringList arguments)
{
    g_arguments = std::move(arguments);
}

std::optional<double> numericArgument(qsizetype index)
{
    if (index < 0 || index + 1 >= g_arguments.size())
        return std::nullopt;
    const QByteArray text = g_arguments.at(index + 1).toUtf8();
    // strtod skips leading white space by itself, so " 5" has to be refused here.
    if (text.isEmpty() || QByteArrayView(" \t\n\v\f\r").contains(text.front()))
        return std::nullopt;
    // Keeps the decimal separator a point whatever the process locale; created once and reused.
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = ::strtod_l(text.constData(), &end, cLocale);
    // The whole text must be consumed: "1.5" passes, "1.5s" does not.
    if (end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> numericOption(const QString& word)
{
    const qsizetype position = g_arguments.indexOf(word);
    if (position < 0)
        return std::nullopt;
    return numericArgument(position);
}

} // namespace quillon::diagnostics
