/*
 * Replaces whatever the general pasteboard holds with one item carrying the text as UTF-8; an
 * empty text still clears the old contents.
 */
#include "ui/components/PlainCopy.h"

#include "paste/PasteController.h"
#include "platform/Pasteboard.h"

namespace quillon::ui {

void copyPlainText(const QString& text)
{
    PasteController::shared()->cancelPending();
    platform::Pasteboard& pasteboard = platform::generalPasteboard();
    pasteboard.clearContents();
    platform::PasteboardItem plain;
    plain.data.insert(platform::PasteboardType::kString, text.toUtf8());
    pasteboard.writeItems({plain});
}

} // namespace quillon::ui
