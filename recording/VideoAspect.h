#pragma once
// The proportions of a recording as it is shown: its first video track's size turned by the
// track's display matrix (a recording made on a turned screen is taller than wide).

#include <QSize>
#include <QString>

#include <optional>

namespace quillon {

// Width ÷ height of the natural size turned by `rotationDegrees`; none when either side comes
// out as zero.
std::optional<double> displayAspect(QSize natural, double rotationDegrees);

// Of the file's first video track; none when the file has none or cannot be read.
std::optional<double> videoDisplayAspect(const QString& path);

} // namespace quillon
