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
        Task<QString> running = ui::retranscribe::run(folder);
        const QString markdown = co_await std::move(running);
        printLine(markdown);
        co_return 0;
    } catch (const ui::RetranscribeFailure& failure) {
        printLine(QStringLiteral("failed: ") + failure.description());
    } catch (const std::exception& failure) {
        printLine(QStringLiteral("failed: ") + QString::fromUtf8(failure.what()));
    }
    co_return 1;
}

} // namespace quillon
