/*
 * Loads and saves the usage entries as one JSON array. Trouble while reading is reported through
 * the flags of UsageLogRead, next to whatever entries could be parsed. A caller must look at
 * keepFile before it calls writeUsageLog on the same path, because the writer does not check what
 * it replaces.
 */
#include "history/UsageLog.h"

#include "core/Files.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace quillon::history {

namespace {

// Years of daily entries fit many times over; a bigger file is not read into memory.
constexpr qint64 kUsageLogLimitBytes = 32 << 20;

// The copy is readable by its owner only (0600). When it cannot be written, keepFile is what tells
// the caller to leave the original alone.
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
    const Result<QByteArray> file = readRegularFile(path, kUsageLogLimitBytes);
    if (!file) {
        // A log that exists but cannot be read must survive until it can be.
        read.keepFile = !file.failedWith(ErrorKind::NotFound);
        // A missing file is an ordinary empty log with neither flag set; any other failure sets
        // both.
        read.damaged = read.keepFile;
        return read;
    }
    const QByteArray& bytes = *file;
    const auto parsed = parseJson(bytes);
    if (!parsed || !parsed->isArray()) {
        setAside(path, bytes, read);
        return read;
    }
    bool someUnreadable = false;
    for (const JsonValue& element : parsed->toArray()) {
        if (auto entry = UsageEntry::fromJson(element))
            read.entries.push_back(std::move(*entry));
        else
            someUnreadable = true;
    }
    // The whole file is copied once, after the loop, however many elements failed.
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
