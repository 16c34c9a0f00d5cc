#pragma once
// The command line of a diagnostic run as the entry prepared it: the raw arguments without any
// "--use-vocabulary", program path first. Commands read their options from here.

#include <QStringList>

#include <optional>

namespace quillon::diagnostics {

const QStringList& arguments();
void setArguments(QStringList arguments);

// The argument after position `index`, read as a number in the C locale; none when it is
// missing, empty, starts with white space or is not wholly a number.
std::optional<double> numericArgument(qsizetype index);
// The number after the first occurrence of an option word ("--press 2.5"); none when absent.
std::optional<double> numericOption(const QString& word);

} // namespace quillon::diagnostics
