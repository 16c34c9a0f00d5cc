#include "diagnostics/speech/RetranscribeCommand.h"

#include "core/StandardOutput.h"
#include "ui/resultcard/Retranscribe.h"

namespace quillon {

Task<int> runRetranscribe(QString folder)
{
    printLine(QStringLiteral("canRun: %1")
                  .arg(ui::retranscribe::canRetranscribe(folder) ? QStringLiteral("true")
                                                                 : QStringLiteral("false")));
    // A failed run is an answer of this command, not a failure of it: the status stays 0.
    try {
        Task<ui::Retranscribed<QString>> running = ui::retranscribe::run(folder);
        const ui::Retranscribed<QString> markdown = co_await std::move(running);
        if (markdown)
            printLine(*markdown);
        else
            printLine(QStringLiteral("error: ") + markdown.error().description());
    } catch (const std::exception& failure) {
        printLine(QStringLiteral("error: ") + QString::fromUtf8(failure.what()));
    }
    co_return 0;
}

} // namespace quillon
