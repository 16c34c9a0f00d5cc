/*
 * Sends one JSON body as a POST, through the installed environment's hook if it has one and
 * otherwise through the backend client, and passes the reply on unchanged.
 */
#include "contribution/ContributePost.h"

#include "contribution/ContributeEnvironment.h"

namespace quillon::Contribute {

namespace {
const QString kPost = QStringLiteral("POST");
}

Task<Backend::Reply<JsonObject>> post(QString path, JsonObject body, double timeoutSeconds,
                                      std::optional<QString> token, Anonymous anonymous)
{
    // Done before the route is chosen, so a token passed along with an anonymous call reaches
    // neither the hook nor the backend client.
    if (anonymous == Anonymous::yes)
        token.reset();
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->post) {
        // The hook is given neither the timeout nor the anonymous flag; an anonymous call shows
        // there only as an absent token.
        Backend::Reply<JsonObject> reply =
            co_await environment->post(std::move(path), std::move(body), std::move(token));
        co_return reply;
    }
    // Named first: g++ 12 destroys aggregate temporaries of a co_await expression twice.
    Backend::RequestOptions options;
    options.body = std::move(body);
    options.timeout = timeoutSeconds;
    options.token = std::move(token);
    options.anonymous = anonymous == Anonymous::yes;
    options.device = false;
    Backend::Reply<JsonObject> reply =
        co_await Backend::request(std::move(path), kPost, std::move(options));
    co_return reply;
}

} // namespace quillon::Contribute
