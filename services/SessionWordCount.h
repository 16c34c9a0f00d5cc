#pragma once
// The word count of a session as the history counts it: the spoken text of "session.md" (its
// action lines and guide footer left out; nothing when the transcript has no segments), every
// CJK letter one word and every run of other letters and digits one word. The recording
// diagnostics use it until the history installs its own loader (RecordingDiag::setWordCounter).

#include <QString>

#include <cstdint>
#include <optional>

namespace quillon {

// None when the folder is not a session: not a folder, or no readable "session.md".
std::optional<std::int64_t> sessionWordCount(const QString& sessionFolder);

std::int64_t wordCount(QStringView text);

} // namespace quillon
