#pragma once
// The bytes on the pasteboard for a rich result: an HTML document with the screenshots inline,
// rich text with the screenshots embedded as pictures (the Linux form of rich text with
// attachments), the text alone, a screenshot re-encoded as PNG, the container of the chat
// editors' own type, and the one-word names the read bookkeeping records.

#include "paste/ClipText.h"

#include <QByteArray>

namespace quillon::Clipboard {

QString html(const Rich& rich);
// Always produced here (the Linux form is written by this program, not a text system).
std::optional<QByteArray> rtfd(const Rich& rich);
QString textOnly(const Rich& rich);
std::optional<QByteArray> pngData(const QString& imagePath);
// "string", "html", "rtfd", "lark" or "other".
QString typeSummary(const QString& pasteboardType);
// Chromium's web-custom-data container of (type, data) pairs.
QByteArray webCustomData(const std::vector<std::pair<QString, QString>>& entries);
// 10 characters of a 56-letter alphabet without look-alikes, from the secure random source.
QString randomID();
// The text/uri-list form of files.
QByteArray uriList(const QStringList& files);

} // namespace quillon::Clipboard
