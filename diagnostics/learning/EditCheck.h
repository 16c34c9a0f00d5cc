#pragma once
// "--edit-check FOLDER": a stored session edited the way the result card edits it (the first
// unit with a screenshot deleted, the last spoken unit moved to the front), with the texts before
// and after and what a chat application would be given. The folder is never changed.

#include <QString>
#include <QStringList>

namespace quillon::diagnostics {

// The printed lines for a session file's text; `folder` is the session it belongs to.
QStringList editCheckLines(const QString& sessionText, const QString& folder);
// 1 with "读不到 session.md" when the folder has no readable session file, else 0.
int runEditCheck(const QString& folder);

} // namespace quillon::diagnostics
