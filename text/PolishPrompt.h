#pragma once
// The system prompt of the direct polish, read once per process from the bundle resource
// "POLISH_PROMPT.md". A program running from its build tree also tries the source tree's copy, so
// editing the prompt needs no install; an installed program never looks there.

#include <QString>
#include <QStringList>

namespace quillon::TranscriptPolisher {

inline constexpr char kPromptFileName[] = "POLISH_PROMPT.md";

// The folder of the running executable; empty without an application object.
QString executableFolder();
// The files tried, in order, for an executable in `folder`: the installed bundle's resource, then
// (from a build tree only) the source tree's.
QStringList promptCandidates(const QString& folder = executableFolder());
// The first candidate that reads as UTF-8, trimmed; empty when none does.
QString loadPrompt(const QStringList& candidates = promptCandidates());
// loadPrompt(), once per process.
const QString& prompt();

} // namespace quillon::TranscriptPolisher
