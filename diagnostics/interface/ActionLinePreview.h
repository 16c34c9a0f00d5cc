#pragma once
// "--action-line-preview FOLDER": the action-line tip as the pill shows it, docked at the bottom
// and at a side ("tip-LANG.png"), and a session with screenshots as it reads pasted into an AI
// chat, as version 0.7.1 wrote it and as the session writer writes it now ("claude-LANG.png",
// "claude-LANG.txt"). The sample is Chinese when the interface language is, else English.

#include <QImage>
#include <QString>

namespace quillon::pill {

struct ActionLineTexts
{
    QString earlier;
    QString current;
};

// The two pasted texts of the sample session.
ActionLineTexts actionLineTexts();
QImage renderActionLineTip();
QImage renderActionLineComparison(const ActionLineTexts& texts);

// Writes the three files into the folder (made when missing); what cannot be written is
// skipped. Prints "ok" and gives 0.
int runActionLinePreview(const QString& folder);

} // namespace quillon::pill
