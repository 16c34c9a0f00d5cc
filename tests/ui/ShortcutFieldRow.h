#pragma once
// A window holding a talk-key field and a toggle field over one capture, which takes its keys
// from the program's windows, and the test's own shortcuts apart from the user's settings.

#include "platform/linux/QtLocalKeyEvents.h"
#include "tests/ui/ShortcutDesk.h"
#include "ui/components/ShortcutField.h"

#include <QHBoxLayout>
#include <QWidget>

namespace quillon::testing {

struct ShortcutFieldRow
{
    ShortcutFieldRow()
    {
        auto* row = new QHBoxLayout(&window);
        row->addWidget(talk);
        row->addWidget(toggle);
        window.show();
    }

    ShortcutDesk desk;
    platform::QtLocalKeyEvents windowKeys;
    input::ShortcutCapture capture{desk.shortcuts, windowKeys};
    QWidget window;
    ui::ShortcutField* talk = new ui::ShortcutField(
        input::ShortcutKind::talk, ui::ShortcutField::Size::regular, capture, &window);
    ui::ShortcutField* toggle = new ui::ShortcutField(
        input::ShortcutKind::toggle, ui::ShortcutField::Size::regular, capture, &window);
};

} // namespace quillon::testing
