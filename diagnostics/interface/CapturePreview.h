#pragma once
// "--capture-preview PNG": the recording pill with capture counts and long captions, docked at
// the bottom and at both sides, rendered off screen at scale 2 into one PNG, to look at how long
// element names and selections are shortened.

#include <QImage>
#include <QString>

namespace quillon::pill {

QImage renderCapturePreview();
// Writes the image and prints "ok WIDTH HEIGHT"; 1 when the image cannot be written.
int runCapturePreview(const QString& outputPath);

} // namespace quillon::pill
