#pragma once
// Fixture home folders for the import's tests: files, property lists and SQLite databases laid
// out the way other applications keep them, in a temporary folder removed afterwards.

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace quillon::VocabImport::testing {

class FixtureHome
{
public:
    FixtureHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;

    // Each creates the folders on the way and returns the file's full path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    QString writePlist(const QString& relative, const QVariant& value, bool binary = false) const;
    // "Library/Preferences/<domain>.plist".
    QString writePreferences(const QString& domain, const QVariantMap& values) const;
    // Runs the statements on a new database.
    QString makeDatabase(const QString& relative, const QStringList& statements) const;
    QString mkdir(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// A property list in XML or binary form.
QByteArray propertyList(const QVariant& value, bool binary);
// Runs statements on a database file, creating it when needed; fails the test on an error.
void execute(const QString& database, const QStringList& statements);

} // namespace quillon::VocabImport::testing
