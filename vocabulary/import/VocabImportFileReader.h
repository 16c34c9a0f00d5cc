#pragma once
// Reading one file as an import source: a property list (binary or XML), a JSON export, a comma-
// or tab-separated table, or a plain list of words, recognised by extension and first bytes. Also
// the readers of a JSON settings file and the SQLite header test.

#include "core/Result.h"
#include "vocabulary/import/VocabImportTypes.h"

#include <QVariantMap>

namespace quillon::VocabImport {

// The file's entries. Fails with TooLarge (the file's or the property list's limit, named),
// Refused (no access), Unreadable (cannot be opened, or "not text": binary, or UTF-8 that is
// broken, or JSON in neither UTF-8 nor UTF-16) or Malformed (not of the kind it claims).
Result<Scan> readFile(const QString& path);
// A JSON settings file whose top is an object; fails like readFile.
Result<QVariantMap> readJSONObject(const QString& path);
// The file begins with the 16-byte SQLite header.
bool isSQLiteFile(const QString& path);

// The file's bytes decoded as text: UTF-16 (a byte-order mark sets the byte order), else UTF-8,
// else ISO Latin 1, with the encoding that took them.
enum class TextEncoding { utf16, utf8, latin1 };
struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::utf8;
};
DecodedText decodeText(const QByteArray& bytes);

} // namespace quillon::VocabImport
