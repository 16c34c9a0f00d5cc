#pragma once
// The program's fixed identifier lists (application ids, web hosts, accessibility attribute
// names) are compiled in scrambled, so they do not stand in the binary as plain strings. This is
// obfuscation, not protection: nothing secret belongs in a scrambled list.
//
// Stored form of one text: standard base64 (padded, no line breaks) of its UTF-8 bytes passed
// through unscrambleBytes, which is its own inverse. The build step that produces the stored
// lists (ScrambleLists) uses the same table through this header.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

namespace quillon {

// A stored list as the build step emits it: base64 texts in source order.
using ScrambledList = std::span<const std::string_view>;

// A stored table: rows of named lists (an application with its ids, one attribute name, ...).
struct ScrambledRow
{
    std::string_view name;
    ScrambledList entries;
};
using ScrambledTable = std::span<const ScrambledRow>;

// Byte i becomes byte i ^ (i & 0xff) ^ scrambleTable[i % 16]; applying it twice gives the input.
QByteArray unscrambleBytes(QByteArrayView bytes);

// One text per stored entry, in order: an entry that is not strict base64 gives the empty text;
// invalid UTF-8 after the transform gives replacement characters.
QString unscrambleString(std::string_view stored);
QStringList unscrambleStrings(ScrambledList stored);
QSet<QString> unscrambleStringSet(ScrambledList stored);

// The inverse, for the build step and for tests.
QByteArray scrambleString(const QString& text);

} // namespace quillon
