#include "platform/linux/DefaultWebBrowser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <utility>

namespace quillon::platform {

namespace {

const QString kDesktopSuffix = QStringLiteral(".desktop");
// An answer longer than any desktop-file id is none.
constexpr qint64 kAnswerLimit = 4096;

std::optional<QString> desktopFileId(const QByteArray& output)
{
    QString id = QString::fromUtf8(output.left(kAnswerLimit)).trimmed();
    if (!id.endsWith(kDesktopSuffix) || id.contains(u'\n'))
        return std::nullopt;
    id.chop(kDesktopSuffix.size());
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

void askDefaultWebBrowser(std::function<void(std::optional<QString> desktopFileId)> done)
{
    // Owned by the application, so a question still open when the program ends goes with it.
    auto* program = new QProcess(QCoreApplication::instance());
    program->setProcessChannelMode(QProcess::SeparateChannels);
    program->setStandardInputFile(QProcess::nullDevice());
    program->setStandardErrorFile(QProcess::nullDevice());
    auto* deadline = new QTimer(program);
    deadline->setSingleShot(true);
    // Told once, whichever comes first: the end of the program, its failure or the deadline.
    auto tell = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    auto finish = [program, tell](std::optional<QString> answer) {
        if (!*tell)
            return;
        const auto told = std::exchange(*tell, nullptr);
        program->disconnect();
        if (program->state() != QProcess::NotRunning) {
            // Ends it without waiting; the object goes once the process has gone.
            QObject::connect(program, &QProcess::finished, program, &QObject::deleteLater);
            program->kill();
        } else {
            program->deleteLater();
        }
        told(std::move(answer));
    };
    QObject::connect(program, &QProcess::finished, program,
                     [program, finish](int exitCode, QProcess::ExitStatus status) {
                         const bool answered = status == QProcess::NormalExit && exitCode == 0;
                         finish(answered ? desktopFileId(program->readAllStandardOutput())
                                         : std::nullopt);
                     });
    QObject::connect(program, &QProcess::errorOccurred, program,
                     [finish](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             finish(std::nullopt);
                     });
    QObject::connect(deadline, &QTimer::timeout, program, [finish] { finish(std::nullopt); });
    deadline->start(kDefaultBrowserDeadlineMs);
    program->start(QStringLiteral("xdg-settings"),
                   {QStringLiteral("get"), QStringLiteral("default-web-browser")});
}

} // namespace quillon::platform
