#pragma once
// The HTTP status codes the backend's clients act on, by name.

namespace quillon::HttpStatus {

inline constexpr int kOk = 200;
inline constexpr int kUnauthorized = 401;
inline constexpr int kNotFound = 404;
inline constexpr int kUpgradeRequired = 426;
inline constexpr int kTooManyRequests = 429;
inline constexpr int kServiceUnavailable = 503;

} // namespace quillon::HttpStatus
