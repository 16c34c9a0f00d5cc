#pragma once
// The one read a key-down starts: the window title, the selection, the text around the caret,
// the column above the focused field and, when the tree holds too little text, the words
// recognised on a screenshot of the region above it, turned into terms and backstop words. It
// refuses to look where it could see secrets or where looking would be wrong, and every refusal
// or failure is a record with source "none" and a reason word. One read runs at a time in the
// whole process; it ends by key-down + 1.6 s, only a recognition started before may run past.

#include "accessibility/ScreenContextRecord.h"
#include "platform/Workspace.h"

#include <QRectF>

#include <optional>

namespace quillon::ScreenContext {

inline constexpr double kReadSeconds = 1.6;

// Blocks its thread for the whole read (key-down on the uptime clock); call it off the main
// thread, as ScreenContextRead does.
Read read(const std::optional<platform::RunningApplication>& front, double keyDown);

// What the read gathered before deciding where its text comes from.
struct Gathered
{
    std::optional<QString> title;
    std::optional<QString> selected;
    std::optional<QString> caret;
    QStringList column;
    std::optional<QRectF> focus;
    std::optional<QRectF> window;
    bool ocrAllowed = false;
};

// What the screenshot fallback of a focused field depends on.
struct CaptureFacts
{
    bool focusKnown = false;
    // The column walk reached the window and left nothing unseen.
    bool walkComplete = false;
    // An element read of the field, its ancestor or its window was incomplete.
    bool readIncomplete = false;
    // A secure element or another input was seen in the column.
    bool inputSeen = false;
    std::optional<QString> title;
};
bool screenshotAllowed(const CaptureFacts& facts);

// Whether an application without a focused element is read from its window alone: the one chat
// application whose window hides its focus, not built on Chromium (web password vaults and remote
// desktops run in it), and showing nothing readable.
bool readsWindowOnly(const QString& bundleId, bool chromium, bool showsContent);

// "ax" with 80 characters of selection, caret and column; else the recognised region's text
// when a screenshot is allowed (10 characters make "ocr"); else "ax" when the title brings the
// total to 20; else "none". Terms and backstop words are filled last.
Read decideSource(const Gathered& gathered, double keyDown);

} // namespace quillon::ScreenContext
