/*
 * Finds the prompt file and keeps its text for the life of the process. The executable's folder
 * gives a list of candidate paths, and the first one that reads wins. The application object must
 * exist before the first prompt() call: without it the folder and the candidate list are empty,
 * and the empty text is what gets kept.
 */
#include "text/PolishPrompt.h"
#include "core/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quillon::TranscriptPolisher {

namespace {

// The program runs from the build folder it was built in, not from an installation.
bool runsFromBuildTree(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString buildRoot = QDir::cleanPath(QStringLiteral(QUILLON_BUILD_ROOT));
    // The added slash keeps a sibling folder out: with a build root of /w/build, /w/build/bin
    // matches and /w/build2 does not.
    return folder == buildRoot || folder.startsWith(buildRoot + u'/');
}

// The prompt is a page of instructions.
constexpr qint64 kPromptLimitBytes = 1 << 20;

} // namespace

QString executableFolder()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

QStringList promptCandidates(const QString& folder)
{
    QStringList candidates;
    // For /opt/q/bin this gives /opt/q/share/quillon. An empty folder would make it a path from
    // the root, hence the test below.
    const QString bundle = QDir::cleanPath(folder + QStringLiteral("/../share/quillon"));
    if (!folder.isEmpty() && QFileInfo(bundle).isDir())
        candidates.append(bundle + u'/' + QString::fromLatin1(kPromptFileName));
    if (runsFromBuildTree(folder))
        candidates.append(QStringLiteral(QUILLON_SOURCE_RESOURCES "/") +
                          QString::fromLatin1(kPromptFileName));
    return candidates;
}

QString loadPrompt(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        if (const Result<QString> text = readUtf8File(path, kPromptLimitBytes))
            return text->trimmed();
    }
    return {};
}

const QString& prompt()
{
    static const QString loaded = loadPrompt();
    return loaded;
}

} // namespace quillon::TranscriptPolisher
