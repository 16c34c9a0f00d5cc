#pragma once

#include <QString>

namespace quillon {

// The application's version text ("0.1.0"), or "dev" when the build has none.
QString appVersion();

} // namespace quillon
