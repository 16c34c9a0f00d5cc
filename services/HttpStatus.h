#pragma once
// The HTTP status codes the backend's clients act on, by name.

namespace quillon::HttpStatus {

inline constexpr int ok = 200;
inline constexpr int unauthorized = 401;
inline constexpr int notFound = 404;
inline constexpr int upgradeRequired = 426;
inline constexpr int tooManyRequests = 429;
inline constexpr int serviceUnavailable = 503;

} // namespace quillon::HttpStatus
