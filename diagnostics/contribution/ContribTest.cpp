#include "diagnostics/contribution/ContribTest.h"

#include "account/Account.h"
#include "contribution/Consent.h"
#include "core/StandardOutput.h"
#include "services/Backend.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace quillon::diagnostics {

namespace {

using Contribute::UploadOutcome;

QString errorLine(const QString& description)
{
    return QStringLiteral("error: ") + description;
}

} // namespace

QString uploadOutcomeText(const UploadOutcome& outcome)
{
    switch (outcome.kind) {
    case UploadOutcome::Kind::finished:
        return QStringLiteral("finished");
    case UploadOutcome::Kind::skipped:
        return QStringLiteral("skipped");
    case UploadOutcome::Kind::deferred:
        return QStringLiteral("deferred");
    case UploadOutcome::Kind::stopped:
        return QStringLiteral("stopped");
    case UploadOutcome::Kind::refused:
        return QStringLiteral("refused(\"%1\")").arg(outcome.reason);
    case UploadOutcome::Kind::nothingStored:
        return QString::fromLatin1(Contribute::kNothingStoredText);
    }
    return QStringLiteral("stopped");
}

Task<int> runContribTest(QString folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!Contribute::isSessionFolder(path)) {
        printLine(errorLine(QStringLiteral("not a session folder of ~/.quillon: ") + path));
        co_return 1;
    }
    if (!Contribute::consentBasis()) {
        printLine(QStringLiteral("upload: ") +
                  uploadOutcomeText(UploadOutcome::of(UploadOutcome::Kind::stopped)));
        co_return 0;
    }
    // The account puts its token where the contribution reads it.
    (void)account::Account::shared();
    const Contribute::BearerToken token = Contribute::bearerToken();
    if (!token.ok) {
        printLine(QStringLiteral("upload: ") +
                  uploadOutcomeText(UploadOutcome::of(UploadOutcome::Kind::stopped)));
        co_return 0;
    }
    Contribute::UploadRequest request{path,
                                      Contribute::contributorID(),
                                      QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
                                      token.token,
                                      Contribute::consentBasis(),
                                      std::nullopt};
    const Backend::Reply<UploadOutcome> outcome =
        co_await Contribute::uploadSession(std::move(request));
    if (!outcome) {
        // The backend's own text drops addresses and queries.
        printLine(errorLine(outcome.error().description()));
        co_return 1;
    }
    if (outcome->kind == UploadOutcome::Kind::nothingStored) {
        printLine(errorLine(uploadOutcomeText(*outcome)));
        co_return 1;
    }
    printLine(QStringLiteral("upload: ") + uploadOutcomeText(*outcome));
    co_return 0;
}

} // namespace quillon::diagnostics
