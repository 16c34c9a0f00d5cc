#pragma once
// The private copy one attempt of a database read works on: a fresh folder
// "Quillon-import-<UUID>" in the private temporary root, holding the database under its own name
// and the companions that exist. The folder goes away with the object.

#include "vocabulary/import/VocabImportTypes.h"

#include <QString>

#include <memory>

namespace quillon::SQLiteRead {

class Snapshot
{
public:
    // Copies the database (failing with noAccess, tooBig, or unreadable "copy failed: ...") and,
    // where they exist, its "-wal" and "-journal" (their failures are ignored).
    static VocabImport::Read<std::unique_ptr<Snapshot>> take(const QString& database);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    const QString& copyPath() const { return m_copy; }

private:
    Snapshot(QString folder, QString copy);
    QString m_folder;
    QString m_copy;
};

} // namespace quillon::SQLiteRead
