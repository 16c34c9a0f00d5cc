#pragma once
// "--retranscribe FOLDER": whether the session folder can be transcribed again, then the run
// itself; the new result or the failure is printed, and either way the status is 0.

#include "core/Task.h"

#include <QString>

namespace quillon {

Task<int> runRetranscribe(QString folder);

} // namespace quillon
