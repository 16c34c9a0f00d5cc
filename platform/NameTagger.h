#pragma once
// A tagger of personal, place and organisation names in a text (names joined, punctuation and
// white space left out).

#include <QString>

#include <vector>

namespace quillon::platform {

enum class NameKind { personal, place, organization };

struct TaggedName
{
    qsizetype start = 0; // UTF-16 offsets in the tagged text
    qsizetype end = 0;
    NameKind kind = NameKind::personal;
    bool operator==(const TaggedName&) const = default;
};

class NameTagger
{
public:
    virtual ~NameTagger() = default;
    // The names of the text in text order.
    virtual std::vector<TaggedName> names(const QString& text) const = 0;
};

} // namespace quillon::platform
