#pragma once
// Tells whether the word ending at a character of a simplified-Chinese text is a personal name.
// Linux has no tagger for Chinese names, so the real desktop answers no; the simulated one is
// told which names it knows.

#include <QSet>
#include <QString>

namespace quillon::platform {

class NameTagger
{
public:
    virtual ~NameTagger() = default;
    virtual bool isPersonalNameEndingAt(const QString& text, qsizetype characterIndex) const = 0;
};

NameTagger& nameTagger();

namespace sim {

// Knows a fixed set of names; the word is the text's suffix ending at the character.
class SimNameTagger : public NameTagger
{
public:
    explicit SimNameTagger(QSet<QString> names) : m_names(std::move(names)) {}
    bool isPersonalNameEndingAt(const QString& text, qsizetype characterIndex) const override;

private:
    QSet<QString> m_names;
};

} // namespace sim

// Test hook: puts a tagger in place for one scope.
class ScopedNameTagger
{
public:
    explicit ScopedNameTagger(NameTagger& tagger);
    ~ScopedNameTagger();
    ScopedNameTagger(const ScopedNameTagger&) = delete;
    ScopedNameTagger& operator=(const ScopedNameTagger&) = delete;

private:
    NameTagger* m_previous;
};

} // namespace quillon::platform
