#pragma once
// Noise in text read from another application's window or pasted by the user: lines without a
// letter or a number, the labels such windows show around their entries, and counters like
// "12 words".

#include <QSet>
#include <QString>

namespace quillon::VocabImport {

// The 41 lower-case labels of other applications' dictionary windows.
const QSet<QString>& chromeWords();

// True when the line is noise; `windowLabels` switches the label and counter tests on.
bool isCountLine(const QString& line, bool windowLabels);

} // namespace quillon::VocabImport
