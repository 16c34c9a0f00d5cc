#pragma once
// The web sites' paste preferences: the key a site is known by.

#include <QString>

namespace quillon::PasteDomains {

// The host lower-cased with one leading "www." removed.
QString hostKey(const QString& host);

} // namespace quillon::PasteDomains
