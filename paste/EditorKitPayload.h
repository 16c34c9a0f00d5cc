#pragma once
// The chat editors' rich message for a result with screenshots: the editor's JSON document of
// text, image and video operations, wrapped in the web-custom-data container under the
// editor's own types.

#include "paste/ClipLines.h"

#include <QByteArray>

namespace quillon::Clipboard {

// Reads the screenshots' sizes and, with "attachVideo", the session video's length and cover.
QByteArray editorKitPayload(const std::vector<Group>& groups, const QString& sessionFolder);

// The session's "cover.jpg", made from the video's middle frame when missing; none when no frame
// can be taken.
std::optional<QString> videoCover(const QString& sessionFolder, const QString& video);

} // namespace quillon::Clipboard
