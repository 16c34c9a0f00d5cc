/*
 * Creates throwaway vocabulary stores for diagnostic runs and removes what such runs leave on
 * disk. Each isolated store gets a randomly named folder, a key file and in-memory settings, is
 * marked with the process id and is held in a mutex-guarded registry until it is discarded.
 * Discarding flushes the store, deletes its folder and drops the registry entry. The sweep handles
 * leftovers of other processes, going by the owner mark first and by age where no owner can be
 * told.
 */
#include "vocabulary/VocabularyIsolation.h"

#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "vocabulary/VocabularyStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

constexpr qint64 kStaleAfterSeconds = 1800;

const QStringList kSettingsPrefixes = {
    QStringLiteral("Quillon.vocab-selftest."),  QStringLiteral("Quillon.learn-test."),
    QStringLiteral("Quillon.contrib-check."),   QStringLiteral("Quillon.selftest."),
    QStringLiteral("Quillon.vocab-store-test"),
};
// The settings store writes one "<domain>.json" per domain.
const QString kSettingsSuffix = QStringLiteral(".json");

const QStringList kTemporaryPrefixes = {
    kIsolatedFolderPrefix,
    kSelfTestFolderPrefix,
    QStringLiteral("quillon-contrib-check-"),
};

// Holds strong references, so an isolated store lives until it is discarded even if its creator
// lets go of it.
struct Registry
{
    std::mutex lock;
    std::vector<std::shared_ptr<VocabularyStore>> stores;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

void unregister(const VocabularyStore* store)
{
    auto& shared = registry();
    std::lock_guard lock(shared.lock);
    std::erase_if(shared.stores, [store](const auto& entry) { return entry.get() == store; });
}

bool startsWithAny(const QString& name, const QStringList& prefixes)
{
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&](const QString& prefix) { return name.startsWith(prefix); });
}

// A signed 32-bit decimal number: an optional sign, then digits only.
std::optional<qint32> parsePid(const QString& text)
{
    // The sign is let through here and judged by value below: "+42" gives 42, while "-5" and "0"
    // are refused. 2147483648 matches the pattern but overflows toInt and is refused too.
    static const QRegularExpression kNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!kNumber.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

// Reads a small file without following a link at its name.
std::optional<QByteArray> readNoFollow(const QString& path)
{
    constexpr qint64 kLimitBytes = 4096;
    Result<QByteArray> bytes = readRegularFile(path, kLimitBytes, Links::Refuse);
    return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
}

// Only our own real files and folders are candidates; links are never followed or removed.
bool isOwnEntry(const QString& path)
{
    // lstat looks at the entry itself, so a link is seen as a link rather than as its target.
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISLNK(info.st_mode) &&
           info.st_uid == ::getuid();
}

QStringList entryNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The flush comes first because a queued save creates missing folders and would bring the deleted
// one back. It waits at most 2 seconds. The caller must have checked that scratch is set.
void flushAndRemove(const std::shared_ptr<VocabularyStore>& store)
{
    store->flush(2.0);
    removeTree(*store->scratch());
    unregister(store.get());
}

} // namespace

void writeOwnerPID(const QString& folder)
{
    QDir().mkpath(folder);
    writeAtomically(folder + u'/' + kOwnerFileName,
                    QByteArray::number(platform::process::currentPid()), 0600);
}

std::optional<qint32> isolatedFolderOwner(const QString& folder)
{
    // A mark that is missing, unreadable or not a positive number falls through to the folder
    // name, where "Quillon-vocab-store-test-4242" gives 4242.
    if (const auto bytes = readNoFollow(folder + u'/' + kOwnerFileName)) {
        if (const auto pid = parsePid(QString::fromUtf8(*bytes).trimmed()))
            return pid;
    }
    const QString name = QDir(folder).dirName();
    if (name.startsWith(kSelfTestFolderPrefix))
        return parsePid(name.mid(kSelfTestFolderPrefix.size()));
    return std::nullopt;
}

bool modifiedBefore(const QString& path, const QDateTime& date)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // Whole milliseconds, to match QDateTime: 5 s and 250,000,000 ns become 5250.
    const qint64 modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    return modifiedMs < date.toMSecsSinceEpoch();
}

void removeStaleSelfCheckFiles()
{
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-kStaleAfterSeconds);

    const QString settingsFolder = platform::paths::settingsFolder();
    for (const QString& name : entryNames(settingsFolder)) {
        const QString path = settingsFolder + u'/' + name;
        if (name.endsWith(kSettingsSuffix) && startsWithAny(name, kSettingsPrefixes) &&
            isOwnEntry(path) && modifiedBefore(path, cutoff))
            QFile::remove(path);
    }

    const QString temporary = privateTempRoot();
    const qint64 self = platform::process::currentPid();
    for (const QString& name : entryNames(temporary)) {
        const QString path = temporary + u'/' + name;
        if (!startsWithAny(name, kTemporaryPrefixes) || !isOwnEntry(path))
            continue;
        const auto owner = isolatedFolderOwner(path);
        // Age counts only where no owner is known: a folder of a live process stays however old it
        // is, and our own folder stays too. Any probe answer other than Gone keeps the folder.
        const bool stale = owner ? *owner != self && platform::process::probe(*owner) ==
                                                         platform::process::Liveness::Gone
                                 : modifiedBefore(path, cutoff);
        if (stale)
            removeTree(path);
    }
}

// ---- isolated stores ----

std::shared_ptr<VocabularyStore> VocabularyStore::isolatedForSelfCheck()
{
    const QString folder = privateTempRoot() + u'/' + kIsolatedFolderPrefix +
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    auto store = std::make_shared<VocabularyStore>(
        folder + QStringLiteral("/vocabulary.enc"),
        KeySource::file(folder + QStringLiteral("/vocabulary.key")),
        std::make_shared<platform::MemoryDefaults>());
    // The scratch path is what marks a store as isolated; the discard operations ignore stores
    // without one.
    store->m_scratch = folder;
    writeOwnerPID(folder);
    auto& shared = registry();
    std::lock_guard lock(shared.lock);
    shared.stores.push_back(store);
    return store;
}

void VocabularyStore::discardIsolated(const std::shared_ptr<VocabularyStore>& store)
{
    if (store && store->scratch())
        flushAndRemove(store);
}

void VocabularyStore::discardAllIsolated()
{
    // Walks a copy of the registry: flushAndRemove erases entries and takes the same non-recursive
    // mutex, so neither the lock nor the live vector may be in use here.
    for (const auto& store : isolatedStores()) {
        if (store->scratch())
            flushAndRemove(store);
    }
}

std::vector<std::shared_ptr<VocabularyStore>> VocabularyStore::isolatedStores()
{
    auto& shared = registry();
    std::lock_guard lock(shared.lock);
    return shared.stores;
}

} // namespace quillon
