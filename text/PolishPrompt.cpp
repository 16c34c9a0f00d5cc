#include "text/PolishPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace quillon::TranscriptPolisher {

namespace {

// The program runs from the build folder it was built in, not from an installation.
bool runsFromBuildTree(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString buildRoot = QDir::cleanPath(QStringLiteral(QUILLON_BUILD_ROOT));
    return folder == buildRoot || folder.startsWith(buildRoot + u'/');
}

std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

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
        if (const auto text = readUtf8(path))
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
