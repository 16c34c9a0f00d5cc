/*
 * Prints whether a session folder can be transcribed again, then tries it whatever that answer
 * was, and prints the new text or the reason there is none. Status 0 needs a result in hand; an
 * error value and a thrown exception both fall through to status 1.
 */
#include "diagnostics/RetranscribeCommand.h"

#include "core/StandardOutput.h"
#include "ui/Retranscribe.h"

namespace quillon {

Task<int> runRetranscribe(QString folder)
{
    printLine(QStringLiteral("canRetranscribe: %1")
                  .arg(ui::retranscribe::canRetranscribe(folder) ? QStringLiteral("true")
                                                                 : QStringLiteral("false")));
    try {
        Task<ui::Retranscribed<QString>> running = ui::retranscribe::run(folder);
        const ui::Retranscribed<QString> markdown = co_await std::move(running);
        if (markdown) {
            printLine(*markdown);
            co_return 0;
        }
        printLine(QStringLiteral("failed: ") + markdown.error().description());
    } catch (const std::exception& failure) {
        printLine(QStringLiteral("failed: ") + QString::fromUtf8(failure.what()));
    }
    co_return 1;
}

} // namespace quillon
