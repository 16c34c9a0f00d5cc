#pragma once
// Keeping diagnostic runs off the user's vocabulary: isolated stores over fresh folders in the
// private temporary root (VocabularyStore::isolatedForSelfCheck and its discard operations), the
// owner mark "owner.pid" that ties such a folder to its process, and the sweep of what dead
// earlier runs left behind. The sweep deletes only entries owned by this user and never follows
// a symbolic link.

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillon {

inline const QString kIsolatedFolderPrefix = QStringLiteral("Quillon-vocab-selftest-");
inline const QString kSelfTestFolderPrefix = QStringLiteral("Quillon-vocab-store-test-");
inline const QString kOwnerFileName = QStringLiteral("owner.pid");

// Creates the folder (with its parents) and writes our process id into its "owner.pid".
// Errors are ignored.
void writeOwnerPID(const QString& folder);

// The process that owns a leftover folder: its "owner.pid", else the id in a self-test folder's
// name; none when it cannot be told. Ids of 0 or below are no owner.
std::optional<qint32> isolatedFolderOwner(const QString& folder);

// The item's own modification time (links are not followed) is earlier than `date`; false when
// it cannot be read.
bool modifiedBefore(const QString& path, const QDateTime& date);

// Removes the settings domains and temporary folders of dead earlier diagnostic runs: a folder
// whose owner is known goes once that process is gone, one without an owner and a settings file
// once they are 30 minutes old. Never fails.
void removeStaleSelfCheckFiles();

} // namespace quillon
