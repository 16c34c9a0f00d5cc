#pragma once
// The command line of a diagnostic run as the entry parsed it, once: the raw arguments without
// any "--use-vocabulary", program path first. The entry hands it to the command it runs;
// commands read their options from it, by position or by option word.

#include <QStringList>

#include <optional>

namespace quillon::diagnostics {

class Arguments
{
public:
    Arguments() = default;
    // `list` without "--use-vocabulary", program path first.
    explicit Arguments(QStringList list, bool useVocabulary = false)
        : m_list(std::move(list))
        , m_useVocabulary(useVocabulary)
    {
    }

    const QStringList& list() const { return m_list; }
    qsizetype size() const { return m_list.size(); }
    // The argument at `index`, or an empty text past the end.
    QString value(qsizetype index) const { return m_list.value(index); }
    // "--use-vocabulary" stood somewhere in the raw command line.
    bool useVocabulary() const { return m_useVocabulary; }

    // The argument after position `index`, read as a number in the C locale; none when it is
    // missing, empty, starts with white space or is not wholly a number.
    std::optional<double> numericArgument(qsizetype index) const;
    // The number after the first occurrence of an option word ("--press 2.5"); none when absent.
    std::optional<double> numericOption(const QString& word) const;
    // The argument after the first occurrence of an option word; none when the word is absent or
    // the last argument.
    std::optional<QString> option(const QString& word) const;

private:
    QStringList m_list;
    bool m_useVocabulary = false;
};

} // namespace quillon::diagnostics
