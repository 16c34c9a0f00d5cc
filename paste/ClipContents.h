#pragma once
// Everything one paste of a result can offer: the agent text, and for a result with
// screenshots the chat editors' payload, the paste targets and the rich pieces.

#include "paste/ClipText.h"

#include <QByteArray>

namespace quillon::Clipboard {

struct Contents
{
    QString agentText;
    std::optional<QByteArray> lark;
    std::vector<PasteTarget> targets;
    std::optional<Rich> rich;
};

// Reads screenshots and the session video: run it off the main thread. Screenshot paths of the
// text count only when they are regular files inside the session folder.
Contents contents(const QString& markdown, const QString& sessionFolder);

// The groups with every screenshot outside the session folder (or not a regular file) dropped.
std::vector<Group> confinedToSession(std::vector<Group> groups, const QString& sessionFolder);

} // namespace quillon::Clipboard
