#pragma once
// The five vocabulary lists, and their JSON form (the plaintext of the vocabulary file).

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace quillon {

struct VocabularyLists
{
    QStringList terms;     // the vocabulary in the user's order
    QStringList automatic; // "auto": the terms learned automatically (a keyword in C++)
    QStringList rejected;  // words the user removed; not learned again
    QStringList seenOnce;  // learning candidates and pair keys seen once so far
    QStringList tentative; // learned terms whose learning is not settled yet

    bool isEmpty() const;
    bool operator==(const VocabularyLists&) const = default;

    // Compact JSON with all five keys.
    QByteArray toJson() const;
    // A missing key or null is an empty list; anything else that is not an array of strings,
    // or text that is not a JSON object, makes the whole record unreadable.
    static std::optional<VocabularyLists> fromJson(QByteArrayView json);
};

} // namespace quillon
