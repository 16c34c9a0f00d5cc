/*
 * Shows the update engine's messages in message boxes that do not hold up the caller. The driver's
 * overrides choose the text and pass the engine's acknowledgement to inform, which runs it when
 * the box finishes. The package command goes through the same box.
 */
#include "ui/updates/UpdateMessages.h"

#include "services/L.h"

#include <QMessageBox>

namespace quillon::ui {

namespace {

// A non-blocking box: the engine's acknowledgement runs once it is closed.
void inform(const QString& text, const QString& detail, support::EngineAction acknowledge)
{
    // The box has no parent and outlives this call; the delete-on-close attribute set below frees
    // it.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Quillon"), text);
    box->setInformativeText(detail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [acknowledge = std::move(acknowledge)] {
        // The package command passes an empty action, and calling an empty function would throw.
        if (acknowledge)
            acknowledge();
    });
    box->show();
}

class MessageBoxDriver : public support::StandardUpdateDriver
{
public:
    // A check the user starts opens no window of its own; its outcome does.
    void showUserInitiatedUpdateCheck() override {}
    void showInformationOnlyUpdate(const support::UpdateItem& item,
                                   support::EngineAction acknowledge) override
    {
        inform(L(QStringLiteral("update.informationOnly"), {item.displayVersion}), QString(),
               std::move(acknowledge));
    }
    void showUpdateNotFound(const QString&, support::EngineAction acknowledge) override
    {
        inform(L(QStringLiteral("update.notFound")), QString(), std::move(acknowledge));
    }
    void showUpdaterError(const QString& error, support::EngineAction acknowledge) override
    {
        inform(L(QStringLiteral("update.checkFailed")), error, std::move(acknowledge));
    }
    void showUpdateInFocus() override {}
    void dismissUpdateInstallation() override {}
};

} // namespace

std::unique_ptr<support::StandardUpdateDriver> messageBoxUpdateDriver()
{
    return std::make_unique<MessageBoxDriver>();
}

void showPackageCommand(const QString& command)
{
    inform(L(QStringLiteral("update.aptCommand"), {command}), QString(), {});
}

} // namespace quillon::ui
