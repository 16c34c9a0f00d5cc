/*
 * Hands out the current name tagger: the replacement a ScopedNameTagger has put in place, else a
 * fallback that finds no names. Each scope restores the pointer it displaced, so nested scopes
 * must end in reverse order.
 */
#include "platform/NameTagger.h"

#include "core/Text.h"

#include <atomic>

namespace quillon::platform {

namespace {

class NoNameTagger : public NameTagger
{
public:
    bool isPersonalNameEndingAt(const QString&, qsizetype) const override { return false; }
};

std::atomic<NameTagger*> g_override{nullptr};

} // namespace

NameTagger& nameTagger()
{
    if (NameTagger* replacement = g_override.load())
        return *replacement;
    static NoNameTagger none;
    return none;
}

bool sim::SimNameTagger::isPersonalNameEndingAt(const QString& text, qsizetype characterIndex) const
{
    const auto characters = text::graphemes(text);
    QString suffix;
    // The index counts graphemes, not UTF-16 units; one out of range yields false. With "Ann"
    // listed, "Hi Ann" at 5 tries "n", "nn", "Ann".
    for (qsizetype i = characterIndex; i >= 0 && i < qsizetype(characters.size()); --i) {
        suffix.prepend(characters[std::size_t(i)]);
        if (m_names.contains(suffix))
            return true;
    }
    return false;
}

ScopedNameTagger::ScopedNameTagger(NameTagger& tagger) : m_previous(g_override.exchange(&tagger)) {}

ScopedNameTagger::~ScopedNameTagger()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
