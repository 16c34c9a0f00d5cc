#pragma once
// The signed-in user's profile as the backend describes it, and its JSON form. Decoding needs a
// string "id"; every other key may be missing or null (absent), a wrong type fails the whole
// record, unknown keys are ignored.

#include "core/Json.h"

#include <QString>

#include <optional>

namespace quillon::account {

struct AccountUser
{
    QString id;
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<QString> avatarURL;
    std::optional<QString> provider;
    std::optional<bool> isAdmin;

    bool operator==(const AccountUser& other) const = default;

    // Keys in the order "id", "email", "name", "provider", "avatar_url", "is_admin"; absent fields
    // are left out.
    JsonObject toJson() const;
    static std::optional<AccountUser> fromJson(const JsonObject& object);
};

// A user read from any JSON value of a backend answer (possibly missing): absent unless it is an
// object that decodes.
std::optional<AccountUser> userFromJSON(const JsonValue* value);

} // namespace quillon::account
