/*
 * Translates general read errors into the import's own failures and gives failures a printable
 * form.
 */
#include "vocabulary/import/VocabImportTypes.h"

namespace quillon::VocabImport {

Failure Failure::of(const Error& error)
{
    switch (error.kind) {
    case ErrorKind::TooLarge:
        return tooBig();
    case ErrorKind::Refused:
        return noAccess();
    case ErrorKind::NotFound:
        return notFound();
    default:
        // Only this branch keeps the message; the named kinds drop it.
        return unreadable(error.message);
    }
}

QString Failure::description() const
{
    switch (m_kind) {
    case Kind::unreadable:
        // The text goes in unescaped: a text of "not a property list" gives unreadable("not a
        // property list").
        return QStringLiteral("unreadable(\"") + m_text + QStringLiteral("\")");
    case Kind::notFound:
        return QStringLiteral("notFound");
    case Kind::cloudOnly:
        return QStringLiteral("cloudOnly");
    case Kind::noAccess:
        return QStringLiteral("noAccess");
    case Kind::tooBig:
        return QStringLiteral("tooBig");
    case Kind::needsAccess:
        return QStringLiteral("needsAccess");
    }
    return {};
}

} // namespace quillon::VocabImport
