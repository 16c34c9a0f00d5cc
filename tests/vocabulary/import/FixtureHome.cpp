/*
 * Lays out files, property lists and SQLite databases under one temporary folder, and checks with
 * googletest that the setup itself worked. Paths are given relative to that folder. The
 * property-list writers turn a QVariant into a libplist tree, serialise it and hand the bytes to
 * the plain file writer, while databases are made by running SQL statements. Setup errors mostly
 * show as test failures, not as return values, so callers get a path back in either case.
 */
#include "tests/vocabulary/import/FixtureHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sqlite3.h>

#include <cstdlib>

namespace quillon::VocabImport::testing {

namespace {

// The caller owns the returned node. Nested lists and maps are converted by recursion, and a type
// without its own case is stored as its text.
plist_t toPlist(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        // The array takes over each appended node, as the dictionary below does with its values,
        // so freeing the root frees the whole tree.
        for (const QVariant& element : value.toList())
            plist_array_append_item(array, toPlist(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toPlist(it.value()));
        return dict;
    }
    default:
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

} // namespace

QByteArray propertyList(const QVariant& value, bool binary)
{
    plist_t root = toPlist(value);
    char* bytes = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(root, &bytes, &length);
    else
        plist_to_xml(root, &bytes, &length);
    // Copies the bytes, because the library's buffer is freed right after.
    QByteArray result(bytes, qsizetype(length));
    std::free(bytes);
    plist_free(root);
    return result;
}

void execute(const QString& database, const QStringList& statements)
{
    sqlite3* connection = nullptr;
    // ASSERT leaves just this function, so a caller such as makeDatabase goes on and still returns
    // its path.
    ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &connection), SQLITE_OK);
    for (const QString& statement : statements) {
        char* error = nullptr;
        const int result =
            sqlite3_exec(connection, statement.toUtf8().constData(), nullptr, nullptr, &error);
        // A failed statement is reported and the next ones still run, so the connection gets
        // closed. The error text is null on success, which sqlite3_free accepts.
        EXPECT_EQ(result, SQLITE_OK) << statement.toStdString() << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    sqlite3_close(connection);
}

FixtureHome::FixtureHome()
{
    EXPECT_TRUE(m_dir.isValid());
}

QString FixtureHome::file(const QString& relative) const
{
    // Builds the path without creating anything, which is how tests name a missing file.
    return m_dir.filePath(relative);
}

QString FixtureHome::mkdir(const QString& relative) const
{
    const QString full = file(relative);
    QDir().mkpath(full);
    return full;
}

QString FixtureHome::write(const QString& relative, const QByteArray& bytes) const
{
    const QString full = file(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile out(full);
    // Writing a name again replaces its contents. The file is closed, and its bytes written out,
    // when `out` goes out of scope.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    return full;
}

QString FixtureHome::writePlist(const QString& relative, const QVariant& value, bool binary) const
{
    return write(relative, propertyList(value, binary));
}

QString FixtureHome::writePreferences(const QString& domain, const QVariantMap& values) const
{
    return writePlist(QStringLiteral("Library/Preferences/") + domain + QStringLiteral(".plist"),
                      values);
}

QString FixtureHome::makeDatabase(const QString& relative, const QStringList& statements) const
{
    const QString full = file(relative);
    // SQLite creates the database file but not the folders above it.
    QDir().mkpath(QFileInfo(full).absolutePath());
    execute(full, statements);
    return full;
}

} // namespace quillon::VocabImport::testing
