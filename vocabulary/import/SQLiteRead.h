#pragma once
// Reads another application's SQLite database without ever opening it: each attempt copies the
// database and its "-wal" and "-journal" companions into a private folder of its own, opens the
// copy, runs reading statements only, and removes the folder again. A source that changes during
// the copy is read again (at most three attempts, 0.2 s apart).

#include "core/Clock.h"
#include "core/ScopedOverride.h"
#include "vocabulary/import/VocabImportTypes.h"

#include <QMap>
#include <QVariantMap>

#include <functional>
#include <thread>
#include <variant>

struct sqlite3;

namespace quillon::SQLiteRead {

// One result row, keyed by result column name; NULL and BLOB values have no key.
struct Row
{
    QVariantMap values;
};
using Rows = QList<Row>;
// Table name → its column names in declaration order.
using Schema = QMap<QString, QStringList>;

// The copy is no faithful snapshot of the source; the retry loop reads again.
struct Race
{
};
// What ends one attempt short of a value.
using AttemptError = std::variant<VocabImport::Failure, Race>;
template<typename T> using Attempt = Result<T, AttemptError>;

inline const QString kFolderPrefix = QStringLiteral("Quillon-import-");
inline constexpr double kStaleAgeSeconds = 600;
inline constexpr double kRetryPauseSeconds = 0.2;
inline constexpr int kAttempts = 3;

// ---- one attempt ----
// None when the database has no such table.
Attempt<std::optional<Rows>> readTable(const QString& database, bool lastAttempt,
                                       const QString& table, const QStringList& required,
                                       const QStringList& columns);
Attempt<Schema> readSchema(const QString& database, bool lastAttempt);

// ---- the retry loop ----
void startStaleCleanupOnce();
// The back-off between two attempts: whoever changed the source during the copy tells nobody when
// it is done, so time is let pass before the next copy.
void pause(double seconds);

template<typename T>
VocabImport::Read<T> withRetry(const std::function<Attempt<T>(bool lastAttempt)>& attempt)
{
    startStaleCleanupOnce();
    for (int number = 1;; ++number) {
        Attempt<T> outcome = attempt(number >= kAttempts);
        if (outcome)
            return std::move(*outcome);
        if (const auto* failure = std::get_if<VocabImport::Failure>(&outcome.error()))
            return *failure;
        pause(kRetryPauseSeconds);
    }
}

VocabImport::Read<std::optional<Rows>> tableWithRetry(const QString& database, const QString& table,
                                                      const QStringList& required,
                                                      const QStringList& columns);
VocabImport::Read<Schema> schemaWithRetry(const QString& database);

// ---- statements on an open connection ----
VocabImport::Read<Rows> rows(sqlite3* connection, const QString& sql);
VocabImport::Read<Schema> schema(sqlite3* connection);
VocabImport::Read<std::optional<Rows>> select(sqlite3* connection, const QString& table,
                                              const QStringList& required,
                                              const QStringList& columns);
// A double-quoted SQL identifier with every double quote inside it doubled.
QString quotedIdentifier(const QString& name);

// ---- the source signature ----
// Size and modification time of the database, its "-wal" and its "-journal".
QStringList signature(const QString& database);
QString fileStamp(const QString& database, const QString& suffix);

// Removes the snapshot folders older than 600 s from the private temporary root; only folders
// owned by this user are touched, and links are never followed.
void removeStaleCopies();

// Test hooks, restored when the struct goes out of scope.
struct Hooks
{
    std::function<void(double seconds)> sleep;
    std::function<QStringList(const QString& database)> signature;
    std::function<WallTime()> now;

    Hooks() = default;
    Hooks(const Hooks&) = delete;
    Hooks& operator=(const Hooks&) = delete;

private:
    ScopedOverride<Hooks> m_inPlace{*this};
};

} // namespace quillon::SQLiteRead

namespace quillon::VocabImport {

// A row value read as a flag: an integer other than 0, or a text "1" or "true" in any case.
bool flag(const QString& key, const QVariantMap& values);

} // namespace quillon::VocabImport
