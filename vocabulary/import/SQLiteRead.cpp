/*
 * Runs queries on a private copy of a SQLite database and returns the results as plain values that
 * outlive the connection. The retrying entry points call `withRetry`, which calls `readTable` or
 * `readSchema`, and both go through `attempt`. That takes the snapshot, opens and restricts the
 * copy, hands the connection to the query work and sorts failures into final ones and races. The
 * statement functions at the end of that path share no state beyond the connection they are given.
 */
#include "vocabulary/import/SQLiteRead.h"

#include "vocabulary/import/SQLiteSnapshot.h"

#include <sqlite3.h>

#include <memory>

namespace quillon::SQLiteRead {

namespace {

// The two result codes that a copy taken in the middle of a write can cause, so they may mean a
// race and not a broken source.
constexpr int kDamaged = SQLITE_CORRUPT;     // 11
constexpr int kNotADatabase = SQLITE_NOTADB; // 26

// SQLite refuses to close a connection that still has statements, so each statement must be
// finalized before this runs; `rows` sees to that before it returns.
struct ConnectionClose
{
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionClose>;

struct StatementFinalize
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// SQLite owns the message and may overwrite it on the next call, so it is copied into a string at
// once.
QString errorMessage(sqlite3* connection)
{
    return QString::fromUtf8(sqlite3_errmsg(connection));
}

// The database is another application's and may be crafted: no schema code is trusted, nothing
// may be loaded, writes through statements are refused, and sizes are bounded.
void harden(sqlite3* connection)
{
    int unused = 0;
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &unused);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &unused);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &unused);
    // Values and rows are capped at 16 MiB (16,777,216 bytes); a larger one makes the statement
    // fail, which `rows` reports as unreadable.
    sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, 16 * 1024 * 1024);
    sqlite3_limit(connection, SQLITE_LIMIT_SQL_LENGTH, 100'000);
    sqlite3_limit(connection, SQLITE_LIMIT_COLUMN, 2000);
    sqlite3_limit(connection, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(connection, SQLITE_LIMIT_COMPOUND_SELECT, 10);
    sqlite3_limit(connection, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(connection, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    // This comes after the open and before any query of ours, so every statement that `rows` runs
    // is already under the restriction.
    sqlite3_exec(connection, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
}

// Opened for reading and writing without creation, so that SQLite takes in a pending
// write-ahead log and rolls back a hot journal; it is our private copy, and query_only keeps
// every statement from writing to it.
VocabImport::Read<Connection> openCopy(const QString& path)
{
    sqlite3* raw = nullptr;
    const int result =
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Ownership is taken before the result is checked, because SQLite can hand out a handle even
    // when opening fails, and that handle has to be closed too.
    Connection connection(raw);
    if (result != SQLITE_OK || !connection)
        return VocabImport::Failure::unreadable(QStringLiteral("can't open database"));
    harden(connection.get());
    return connection;
}

// Wraps the marker in the error variant, so that `attempt` can return it where a result is
// expected.
AttemptError raced()
{
    return Race{};
}

// One full read: stamp the source, copy it, stamp it again, then query the copy. A changed stamp
// means that the copied files may not belong together, which gives a race. The last attempt skips
// both comparisons and so never reports a race; `withRetry` relies on this, since its loop has no
// other end than a value or a failure.
template<typename T, typename Work>
Attempt<T> attempt(const QString& database, bool lastAttempt, Work work)
{
    const QStringList before = signature(database);
    const VocabImport::Read<std::unique_ptr<Snapshot>> snapshot = Snapshot::take(database);
    if (!snapshot)
        return AttemptError(snapshot.error());
    if (!lastAttempt && signature(database) != before)
        return raced();
    // Declared after the snapshot and therefore destroyed before it: the connection is closed
    // first, then the folder with its files is removed.
    const VocabImport::Read<Connection> connection = openCopy((*snapshot)->copyPath());
    if (!connection)
        return AttemptError(connection.error());
    VocabImport::Read<T> done = work(connection->get());
    if (done)
        return std::move(*done);
    // The low byte is the primary code of an extended one: 267 (a form of corruption) & 0xFF = 11.
    // The code has to be read while the connection is open and before another call on it changes
    // it.
    const int primary = sqlite3_errcode(connection->get()) & 0xFF;
    if (!lastAttempt && (primary == kDamaged || primary == kNotADatabase) &&
        signature(database) != before)
        return raced();
    return AttemptError(done.error());
}

// An invalid variant stands for "no value", and `rows` leaves such a column out of the row.
QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        // The text is fetched before its byte count, because this call may convert the value to
        // UTF-8 and the count must be that of the converted text. A null pointer here means that
        // the conversion failed.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        if (!text)
            return {};
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    default:
        return {};
    }
}

// Both callers' queries yield a column called "name". A failed query passes its failure on, and a
// name that is not text is skipped.
VocabImport::Read<QStringList> stringColumn(const VocabImport::Read<Rows>& rows)
{
    if (!rows)
        return rows.error();
    QStringList names;
    for (const Row& row : *rows) {
        const QVariant name = row.values.value(QStringLiteral("name"));
        if (name.typeId() == QMetaType::QString)
            names.append(name.toString());
    }
    return names;
}

VocabImport::Read<QStringList> tableNames(sqlite3* connection)
{
    return stringColumn(rows(connection, QStringLiteral("SELECT name FROM sqlite_master WHERE "
                                                        "type = 'table'")));
}

VocabImport::Read<QStringList> columnNames(sqlite3* connection, const QString& table)
{
    return stringColumn(
        rows(connection, QStringLiteral("PRAGMA table_info(") + quotedIdentifier(table) + u')'));
}

// Returns the spelling used in the database, not the wanted one; with several matches the first
// wins.
std::optional<QString> findIgnoringCase(const QStringList& names, const QString& wanted)
{
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return std::nullopt;
}

} // namespace

// Lets a name from the database be placed in SQL as one identifier: a"b becomes "a""b", so the
// inner quote cannot end it.
QString quotedIdentifier(const QString& name)
{
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// Runs the first statement in `sql` to its end and collects all its rows in memory. It is all or
// nothing: an error after some rows discards them and returns the failure. If two result columns
// share a name, the later one that has a value wins.
VocabImport::Read<Rows> rows(sqlite3* connection, const QString& sql)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &raw, nullptr) !=
            SQLITE_OK ||
        !raw) {
        // Finalizing null does nothing, so this line serves both ways into the branch.
        sqlite3_finalize(raw);
        return VocabImport::Failure::unreadable(errorMessage(connection));
    }
    const std::unique_ptr<sqlite3_stmt, StatementFinalize> statement(raw);
    Rows result;
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        Row row;
        const int count = sqlite3_column_count(raw);
        for (int column = 0; column < count; ++column) {
            QVariant value = columnValue(raw, column);
            if (value.isValid())
                row.values.insert(QString::fromUtf8(sqlite3_column_name(raw, column)), value);
        }
        result.append(std::move(row));
    }
    // The loop also ends on errors, and only SQLITE_DONE means that all rows were read. The
    // message is fetched while the statement still exists, before its cleanup.
    if (step != SQLITE_DONE)
        return VocabImport::Failure::unreadable(errorMessage(connection));
    return result;
}

// One table whose columns cannot be read fails the whole schema, so a caller never gets a partial
// one.
VocabImport::Read<Schema> schema(sqlite3* connection)
{
    const VocabImport::Read<QStringList> names = tableNames(connection);
    if (!names)
        return names.error();
    Schema tables;
    for (const QString& table : *names) {
        const VocabImport::Read<QStringList> columns = columnNames(connection, table);
        if (!columns)
            return columns.error();
        tables.insert(table, *columns);
    }
    return tables;
}

// Three outcomes short of a failure: no value if the table is absent, an empty list if none of
// `columns` exists, otherwise one entry per table row. A missing `required` column is a failure,
// while a missing one in `columns` is just left out, so callers must expect absent keys.
VocabImport::Read<std::optional<Rows>> select(sqlite3* connection, const QString& table,
                                              const QStringList& required,
                                              const QStringList& columns)
{
    using Selected = VocabImport::Read<std::optional<Rows>>;
    const VocabImport::Read<QStringList> names = tableNames(connection);
    if (!names)
        return names.error();
    const auto actualTable = findIgnoringCase(*names, table);
    if (!actualTable)
        return Selected(std::nullopt);
    const VocabImport::Read<QStringList> actualColumns = columnNames(connection, *actualTable);
    if (!actualColumns)
        return actualColumns.error();
    for (const QString& name : required) {
        if (!findIgnoringCase(*actualColumns, name))
            return VocabImport::Failure::unreadable(table + QStringLiteral(" has no ") + name +
                                                    QStringLiteral(" column"));
    }
    QStringList selectList;
    // Missing columns must not reach the statement, as SQLite may take an unknown double-quoted
    // name for a string literal and return it as data. The alias gives rows the caller's spelling:
    // wanted "word" and actual "Word" become "Word" AS "word".
    for (const QString& wanted : columns) {
        if (const auto column = findIgnoringCase(*actualColumns, wanted))
            selectList.append(quotedIdentifier(*column) + QStringLiteral(" AS ") +
                              quotedIdentifier(wanted));
    }
    if (selectList.isEmpty())
        return Selected(Rows{});
    VocabImport::Read<Rows> selected =
        rows(connection, QStringLiteral("SELECT ") + selectList.join(QStringLiteral(", ")) +
                             QStringLiteral(" FROM ") + quotedIdentifier(*actualTable));
    if (!selected)
        return selected.error();
    return Selected(std::move(*selected));
}

Attempt<std::optional<Rows>> readTable(const QString& database, bool lastAttempt,
                                       const QString& table, const QStringList& required,
                                       const QStringList& columns)
{
    // The lambda captures by reference, which holds because `attempt` runs it before returning.
    return attempt<std::optional<Rows>>(database, lastAttempt, [&](sqlite3* connection) {
        return select(connection, table, required, columns);
    });
}

Attempt<Schema> readSchema(const QString& database, bool lastAttempt)
{
    return attempt<Schema>(database, lastAttempt,
                           [](sqlite3* connection) { return schema(connection); });
}

VocabImport::Read<std::optional<Rows>> tableWithRetry(const QString& database, const QString& table,
                                                      const QStringList& required,
                                                      const QStringList& columns)
{
    // Each round repeats everything from the copy on, since a race spoils the copy itself and not
    // just the query.
    return withRetry<std::optional<Rows>>([&](bool lastAttempt) {
        return readTable(database, lastAttempt, table, required, columns);
    });
}

VocabImport::Read<Schema> schemaWithRetry(const QString& database)
{
    return withRetry<Schema>([&](bool lastAttempt) { return readSchema(database, lastAttempt); });
}

} // namespace quillon::SQLiteRead

namespace quillon::VocabImport {

// Takes the types that `columnValue` produces: 2 and "TRUE" are true, while "yes", a
// floating-point 1.0 and a missing key are false.
bool flag(const QString& key, const QVariantMap& values)
{
    const QVariant value = values.value(key);
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text == QLatin1String("1") || text.toLower() == QLatin1String("true");
    }
    return false;
}

} // namespace quillon::VocabImport
