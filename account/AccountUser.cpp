/*
 * Turns the signed-in user's profile into JSON and back. On the way in, userFromJSON drops a null
 * pointer or a value that is no object, and fromJson fills a local user that it gives out only
 * when the id and the optional keys have decoded. On the way out, toJson writes the id and
 * whichever optional fields are set.
 */
#include "account/AccountUser.h"

namespace quillon::account {

namespace {

std::optional<QString> readString(const JsonValue& value)
{
    return value.stringValue();
}

std::optional<bool> readBool(const JsonValue& value)
{
    // A number or a string is not converted: 1 or "true" gives nullopt.
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

void insertPresent(JsonObject& into, const QString& key, const std::optional<QString>& value)
{
    if (value)
        into.insert(key, *value);
}

} // namespace

JsonObject AccountUser::toJson() const
{
    JsonObject json{{"id", id}};
    insertPresent(json, "email", email);
    insertPresent(json, "name", name);
    insertPresent(json, "provider", provider);
    insertPresent(json, "avatar_url", avatarURL);
    // Tests that the flag is set, not its value, so a known false is still written.
    if (isAdmin)
        json.insert("is_admin", *isAdmin);
    return json;
}

std::optional<AccountUser> AccountUser::fromJson(const JsonObject& object)
{
    AccountUser user;
    const std::optional<QString> id = object.value("id").stringValue();
    if (!id)
        return std::nullopt;
    user.id = *id;
    // The chain stops at the first key that fails, and the partly filled user is then dropped.
    const bool decoded = readOptionalMember(object, "email", user.email, readString)
                         && readOptionalMember(object, "name", user.name, readString)
                         && readOptionalMember(object, "avatar_url", user.avatarURL, readString)
                         && readOptionalMember(object, "provider", user.provider, readString)
                         && readOptionalMember(object, "is_admin", user.isAdmin, readBool);
    return decoded ? std::optional(std::move(user)) : std::nullopt;
}

std::optional<AccountUser> userFromJSON(const JsonValue* value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    return AccountUser::fromJson(value->toObject());
}

} // namespace quillon::account
