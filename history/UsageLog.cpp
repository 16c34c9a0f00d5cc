#include "history/UsageLog.h"

#include "core/Files.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon::history {

namespace {

void setAside(const QString& path, const QByteArray& bytes, UsageLogRead& read)
{
    read.damaged = true;
    const QString target = freeSetAsidePath(path);
    if (writeAtomically(target, bytes, 0600))
        read.setAsidePath = target;
    else
        read.keepFile = true;
}

} // namespace

QString usageLogPath()
{
    return platform::paths::applicationSupport() + QStringLiteral("/usage.json");
}

UsageLogRead readUsageLog(const QString& path)
{
    UsageLogRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A log that exists but cannot be read must survive until it can be.
        read.keepFile = file.exists();
        read.damaged = read.keepFile;
        return read;
    }
    const QByteArray bytes = file.readAll();
    const auto parsed = parseJson(bytes);
    if (!parsed || !parsed.value->isArray()) {
        setAside(path, bytes, read);
        return read;
    }
    bool someUnreadable = false;
    for (const JsonValue& element : parsed.value->toArray()) {
        if (auto entry = UsageEntry::fromJson(element))
            read.entries.push_back(std::move(*entry));
        else
            someUnreadable = true;
    }
    if (someUnreadable)
        setAside(path, bytes, read);
    return read;
}

bool writeUsageLog(const QString& path, const std::vector<UsageEntry>& entries)
{
    JsonArray array;
    array.reserve(entries.size());
    for (const UsageEntry& entry : entries)
        array.push_back(entry.toJson());
    QDir().mkpath(QFileInfo(path).absolutePath());
    return bool(writeAtomically(path, writeJson(JsonValue(std::move(array)))));
}

} // namespace quillon::history
