#pragma once
// The simulated desktop the screen is read on: accessibility, the workspace, the displays, text
// recognition and the window list, each in place of the process-wide one while it lives, with
// the scene pieces the screen-reading tests build from. A test fixture derives from it.

#include "core/ScopedOverride.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimTextRecognizer.h"
#include "platform/sim/SimWindowList.h"
#include "platform/sim/SimWorkspace.h"

#include <QRectF>
#include <QVariantMap>

#include <algorithm>

namespace quillon::testing {

// One entry of the window server's list (platform/WindowList.h); its number is its owner's pid.
struct ListedWindow
{
    qint64 pid = 0;
    QString owner;
    QRectF bounds;
    qint64 layer = 0;
    QString title;
};

struct SimScreenDesktop
{
    platform::sim::SimAccessibility accessibility;
    platform::ScopedAccessibility scopedAccessibility{accessibility};
    platform::sim::SimWorkspace workspace;
    platform::ScopedWorkspace scopedWorkspace{workspace};
    platform::sim::SimDisplays displays;
    platform::ScopedDisplays scopedDisplays{displays};
    platform::sim::SimTextRecognizer recognizer;
    platform::ScopedTextRecognizer scopedRecognizer{recognizer};
    platform::sim::SimWindowList windows;
    platform::ScopedWindowList scopedWindows{windows};

    // An accessible window of the application, launched in the workspace unless it runs already
    // (its accessible application is made with its first window).
    platform::sim::SimNode openWindow(const platform::RunningApplication& application, QRectF frame,
                                      const QString& title = {})
    {
        const std::vector<platform::RunningApplication> running = workspace.runningApplications();
        if (std::none_of(running.begin(), running.end(),
                         [&](const auto& each) { return each.pid == application.pid; }))
            workspace.launch(application);
        platform::sim::SimNode node = accessibility.applicationNode(application.pid);
        if (!node)
            node = accessibility.addApplication(application.pid);
        return accessibility.addWindow(node, frame, title);
    }

    // A static text at a place on the screen.
    platform::sim::SimNode addText(const platform::sim::SimNode& parent, const QString& value,
                                   QRectF frame)
    {
        platform::sim::SimNode node =
            accessibility.addChild(parent, "AXStaticText", {{"AXValue", value}});
        accessibility.setFrame(node, frame);
        return node;
    }

    // The field's text up to the caret, which stands at its end, as a text range read gives it.
    void setCaretText(const platform::sim::SimNode& field, const QString& text)
    {
        accessibility.setAttribute(field, "AXSelectedTextRange",
                                   platform::AXRange{qint64(text.size()), 0});
        accessibility.setAttribute(field, "AXNumberOfCharacters", qint64(text.size()));
        accessibility.setParameterized(
            field, {"AXStringForRange"}, [text](const QString&, const platform::AXValue&) {
                return platform::AXResult<platform::AXValue>{platform::AXError::success, text};
            });
    }

    static QVariantMap windowEntry(const ListedWindow& window)
    {
        return QVariantMap{{"pid", window.pid},
                           {"number", window.pid},
                           {"ownerName", window.owner},
                           {"name", window.title},
                           {"layer", window.layer},
                           {"bounds", QVariantMap{{"X", window.bounds.x()},
                                                  {"Y", window.bounds.y()},
                                                  {"Width", window.bounds.width()},
                                                  {"Height", window.bounds.height()}}}};
    }
    // The window server's list, front to back.
    void listWindows(std::initializer_list<ListedWindow> listed)
    {
        QVariantList entries;
        for (const ListedWindow& window : listed)
            entries.append(windowEntry(window));
        windows.setWindows(entries);
    }
};

} // namespace quillon::testing
