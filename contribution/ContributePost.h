#pragma once
// The one way the contribution code sends a JSON request to the backend: through the backend
// client, never with the device identifier, or to the environment's request hook when one is in
// place. Its reply is the backend client's.

#include "core/Json.h"
#include "core/Task.h"
#include "services/Backend.h"

#include <QString>

#include <optional>

namespace quillon::Contribute {

enum class Anonymous { no, yes };

Task<Backend::Reply<JsonObject>> post(QString path, JsonObject body, double timeoutSeconds,
                                      std::optional<QString> token, Anonymous anonymous);

} // namespace quillon::Contribute
