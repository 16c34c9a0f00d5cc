#pragma once
// A list of known words of one language, asked only whether it holds a word.

#include <QString>

namespace quillon::platform {

class WordList
{
public:
    virtual ~WordList() = default;
    virtual bool contains(const QString& word) const = 0;
};

} // namespace quillon::platform
