#pragma once
// A text editor open beside the program on the headless desktop, as the apps suite has one:
// Mousepad (GTK 3) on a file of its own, its window the one with the keyboard. Its text is read
// over AT-SPI as assistive technology reads it, so reading it presses no key of its own that
// could meet the program's paste.

#include "platform/Accessibility.h"
#include "platform/linux/AtspiAccessibility.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

namespace quillon::bench {

class EditorField
{
public:
    // Starts the editor on the file and waits, within a limit, until its text view has the
    // keyboard; none when it did not.
    static std::unique_ptr<EditorField> open(const QString& file,
                                             const QProcessEnvironment& environment);
    ~EditorField();
    EditorField(const EditorField&) = delete;
    EditorField& operator=(const EditorField&) = delete;

    // The editor's whole text now; none while it cannot be read.
    std::optional<QString> text();

private:
    EditorField() = default;
    bool findTextView();

    QProcess m_editor;
    platform::AtspiAccessibility m_atspi;
    std::optional<platform::AXElement> m_view;
};

} // namespace quillon::bench
