#include "services/L.h"

#include "core/Json.h"
#include "platform/Paths.h"

#include <QFile>
#include <QHash>

#include <mutex>

namespace quillon {

namespace {

using Table = QHash<QString, QString>;

Table loadTable(const QString& language)
{
    Table table;
    QFile file(platform::paths::resources() + QStringLiteral("/i18n/") + language
               + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const auto parsed = parseJson(file.readAll());
    if (!parsed)
        return table;
    for (const auto& member : parsed.value->toObject().members()) {
        if (member.value.isString())
            table.insert(member.key, member.value.toString());
    }
    return table;
}

const Table& englishTable()
{
    static std::once_flag once;
    static Table table;
    std::call_once(once, [] { table = loadTable(QStringLiteral("en")); });
    return table;
}

} // namespace

QString L(const QString& key)
{
    return englishTable().value(key, key);
}

QString L(const QString& key, std::initializer_list<FormatArg> args)
{
    return format(L(key), args);
}

} // namespace quillon
