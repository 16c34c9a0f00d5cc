#pragma once
// "--vocab-isolation-check": from the outside, that diagnostic runs leave the user's vocabulary
// alone and no files behind. It looks at its own isolation, lets the sweep of leftovers judge a
// live and an orphaned folder, runs "--learn-check", "--contrib-check" and "--vocab-store-test"
// as child processes, and then compares the vocabulary files and looks for settings domains and
// temporary folders the children left. One "✓"/"✗" line per case, then the summary.

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon::diagnostics {

// "name: <size> 字节 <hash> <modified>" of a readable file, "name: 没有" otherwise.
QString fileFingerprint(const QString& path);

// The vocabulary files of this program: QUILLON_VOCAB_DIR when set, else the data folder.
QStringList vocabularyFiles();

// A settings domain file ("<domain>.json") of a diagnostic run of one of the children.
bool isSelfCheckPreferenceFile(const QString& name, const std::vector<qint64>& children);

// A temporary folder of a diagnostic run owned by one of the children.
bool isChildSelfCheckFolder(const QString& name, const QString& temporaryFolder,
                            const std::vector<qint64>& children);

// The check's summary: "全部通过" or "N 项没通过".
QString isolationSummary(int failed);

int runVocabIsolationCheck();

} // namespace quillon::diagnostics
