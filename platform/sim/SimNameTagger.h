#pragma once
// A name tagger that knows a fixed list of names and tags every occurrence of them.

#include "platform/NameTagger.h"

#include <QList>

namespace quillon::platform::sim {

class SimNameTagger : public NameTagger
{
public:
    void addName(const QString& name, NameKind kind = NameKind::personal);

    std::vector<TaggedName> names(const QString& text) const override;

private:
    QList<std::pair<QString, NameKind>> m_names;
};

} // namespace quillon::platform::sim
