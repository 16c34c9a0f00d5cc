/*
 * Searches the text once for each known name, by exact and case-sensitive match, and returns the
 * hits sorted by start position.
 */
#include "platform/sim/SimNameTagger.h"

#include <algorithm>

namespace quillon::platform::sim {

void SimNameTagger::addName(const QString& name, NameKind kind)
{
    m_names.append({name, kind});
}

std::vector<TaggedName> SimNameTagger::names(const QString& text) const
{
    std::vector<TaggedName> found;
    for (const auto& [name, kind] : m_names) {
        // Resuming after the whole match keeps the hits of one name apart: "anan" in "ananan" is
        // tagged at 0 only. Different names may still overlap.
        for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + name.size()))
            found.push_back({at, at + name.size(), kind});
    }
    std::sort(found.begin(), found.end(),
              [](const TaggedName& a, const TaggedName& b) { return a.start < b.start; });
    return found;
}

} // namespace quillon::platform::sim
