#pragma once
// "--learn-test LOG": the real correction learner follows a text edit of this program's own
// window over the desktop's accessibility bus while the test pastes sentences into it and edits
// them as a user would, in six stages of about 41 seconds; the pill's undo is pressed by a real
// synthesized click. What the learner, the pill and the isolated vocabulary did after each step
// goes to the log file, which a person reads: there is no verdict. Nothing is printed.

#include "core/Task.h"

#include <QString>
#include <QStringList>

namespace quillon::diagnostics {

// The lines written so far and their file: every new line rewrites the whole file (lines joined
// by a line feed, none at the end) atomically, so a reader can follow it while the test runs. A
// failed write is left to the next line.
class LearnTestLog
{
public:
    explicit LearnTestLog(QString path)
        : m_path(std::move(path))
    {
    }
    void write(const QString& line);
    const QStringList& lines() const { return m_lines; }

private:
    QString m_path;
    QStringList m_lines;
};

// Status 0 after the sixth stage; 2 when the desktop does not let the program read its own
// window (no accessibility bus, or the window never came to the front).
Task<int> runLearnTest(QString logPath);

} // namespace quillon::diagnostics
