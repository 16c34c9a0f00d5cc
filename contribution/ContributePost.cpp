#include "contribution/ContributePost.h"

#include "contribution/ContributeEnvironment.h"
#include "services/Backend.h"

namespace quillon::Contribute {

namespace {
const QString kPost = QStringLiteral("POST");
}

Task<JsonObject> post(QString path, JsonObject body, double timeoutSeconds,
                      std::optional<QString> token, Anonymous anonymous)
{
    if (anonymous == Anonymous::yes)
        token.reset();
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->post)
        co_return co_await environment->post(std::move(path), std::move(body), std::move(token));
    co_return co_await Backend::request(std::move(path), kPost,
                                        {.body = std::move(body),
                                         .timeout = timeoutSeconds,
                                         .token = std::move(token),
                                         .anonymous = anonymous == Anonymous::yes,
                                         .device = false});
}

} // namespace quillon::Contribute
