/*
 * Looks up command-line values by position or by the word before them, and answers none instead of
 * failing; numericOption finds the word and leaves the checks to numericArgument.
 */
#include "diagnostics/support/Arguments.h"

#include <cstdlib>
#include <locale.h>

namespace quillon::diagnostics {

std::optional<double> Arguments::numericArgument(qsizetype index) const
{
    if (index < 0 || index + 1 >= m_list.size())
        return std::nullopt;
    const QByteArray text = m_list.at(index + 1).toUtf8();
    // strtod_l skips leading white space and, on empty text, would pass the end check below as 0,
    // so both are refused first.
    if (text.isEmpty() || QByteArrayView(" \t\n\v\f\r").contains(text.front()))
        return std::nullopt;
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = ::strtod_l(text.constData(), &end, cLocale);
    // "2.5x" stops at the x and gives none.
    if (end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> Arguments::numericOption(const QString& word) const
{
    const qsizetype position = m_list.indexOf(word);
    if (position < 0)
        return std::nullopt;
    return numericArgument(position);
}

std::optional<QString> Arguments::option(const QString& word) const
{
    const qsizetype position = m_list.indexOf(word);
    if (position < 0 || position + 1 >= m_list.size())
        return std::nullopt;
    return m_list.at(position + 1);
}

} // namespace quillon::diagnostics
