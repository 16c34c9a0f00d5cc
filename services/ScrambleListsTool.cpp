// The build step behind the scrambled lists: reads the plain list files of a subsystem and writes
// a header and a source holding their stored (scrambled, base64) form.
//
// List file format, one item per line: "[name]" starts a named row of a table, any other
// non-empty line is one entry (surrounding blanks trimmed), "#" starts a comment line. A file
// without rows becomes a ScrambledList, a file with rows a ScrambledTable.
//
// Usage: quillon-scramble-lists <include name of the header> <header out> <source out> <lists...>

#include "services/Unscramble.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace {

struct Row
{
    QString name;
    QStringList entries;
};

struct ListFile
{
    QString identifier; // "BlindPaste.files" gives BlindPaste_files
    bool isTable = false;
    std::vector<Row> rows; // a plain list is one unnamed row
};

bool fail(const QString& message)
{
    std::fprintf(stderr, "quillon-scramble-lists: %s\n", qPrintable(message));
    return false;
}

bool readListFile(const QString& path, ListFile& list)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read ") + path);
    list.identifier = QFileInfo(path).completeBaseName().replace(u'.', u'_');
    list.rows.push_back({});
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            if (!list.isTable && !list.rows.front().entries.isEmpty())
                return fail(path + QStringLiteral(": entries before the first row"));
            if (!list.isTable)
                list.rows.clear();
            list.isTable = true;
            list.rows.push_back({line.mid(1, line.size() - 2), {}});
            continue;
        }
        list.rows.back().entries.append(line);
    }
    return true;
}

QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString entriesArray(const QString& name, const QStringList& entries)
{
    QStringList stored;
    for (const QString& entry : entries)
        stored.append(quoted(QString::fromLatin1(quillon::scrambleString(entry))));
    return QStringLiteral("constexpr std::string_view ") + name + QStringLiteral("[] = {") +
           stored.join(QStringLiteral(", ")) + QStringLiteral("};\n");
}

QString listReference(const QString& arrayName, const QStringList& entries)
{
    return entries.isEmpty() ? QStringLiteral("quillon::ScrambledList{}")
                             : QStringLiteral("quillon::ScrambledList{") + arrayName + u'}';
}

QString sourceFor(const ListFile& list)
{
    QString arrays;
    QString definition;
    if (!list.isTable) {
        const QString array = u'k' + list.identifier;
        const QStringList& entries = list.rows.front().entries;
        if (!entries.isEmpty())
            arrays += entriesArray(array, entries);
        definition = QStringLiteral("const ScrambledList ") + list.identifier + u'{' +
                     listReference(array, entries) + QStringLiteral("};\n");
        return QStringLiteral("namespace {\n") + arrays + QStringLiteral("} // namespace\n") +
               definition;
    }
    QStringList rows;
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        const Row& row = list.rows[i];
        const QString array = u'k' + list.identifier + u'_' + QString::number(i);
        if (!row.entries.isEmpty())
            arrays += entriesArray(array, row.entries);
        rows.append(QStringLiteral("{") + quoted(row.name) + QStringLiteral(", ") +
                    listReference(array, row.entries) + u'}');
    }
    const QString rowsName = u'k' + list.identifier + QStringLiteral("Rows");
    arrays += QStringLiteral("constexpr ScrambledRow ") + rowsName + QStringLiteral("[] = {") +
              rows.join(QStringLiteral(", ")) + QStringLiteral("};\n");
    definition = QStringLiteral("const ScrambledTable ") + list.identifier + u'{' + rowsName +
                 QStringLiteral("};\n");
    return QStringLiteral("namespace {\n") + arrays + QStringLiteral("} // namespace\n") +
           definition;
}

bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write ") + path);
    file.write(text.toUtf8());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        fail(
            QStringLiteral("usage: quillon-scramble-lists <include> <header> <source> <lists...>"));
        return 2;
    }
    std::vector<ListFile> lists;
    for (int i = 4; i < argc; ++i) {
        ListFile list;
        if (!readListFile(QString::fromLocal8Bit(argv[i]), list))
            return 1;
        lists.push_back(std::move(list));
    }

    const QString banner = QStringLiteral(
        "// Generated by quillon-scramble-lists from the plain lists; do not edit.\n");
    QString header =
        banner + QStringLiteral("#pragma once\n\n#include \"services/Unscramble.h\"\n\n"
                                "namespace quillon::scrambled {\n\n");
    QString source = banner + QStringLiteral("#include \"") + QString::fromLocal8Bit(argv[1]) +
                     QStringLiteral("\"\n\nnamespace quillon::scrambled {\n\n");
    for (const ListFile& list : lists) {
        header += (list.isTable ? QStringLiteral("extern const ScrambledTable ")
                                : QStringLiteral("extern const ScrambledList ")) +
                  list.identifier + QStringLiteral(";\n");
        source += sourceFor(list) + u'\n';
    }
    header += QStringLiteral("\n} // namespace quillon::scrambled\n");
    source += QStringLiteral("} // namespace quillon::scrambled\n");
    return writeFile(QString::fromLocal8Bit(argv[2]), header) &&
                   writeFile(QString::fromLocal8Bit(argv[3]), source)
               ? 0
               : 1;
}
