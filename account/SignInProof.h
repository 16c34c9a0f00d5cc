#pragma once
// The proof key of a browser sign-in (S256 method): random verifier and state in base64url without
// padding, the challenge derived from the verifier, and a comparison of secrets whose time does
// not depend on where they differ.

#include <QString>

namespace quillon::account {

inline constexpr int kVerifierBytes = 32; // 43 characters
inline constexpr int kStateBytes = 16;    // 22 characters

// `byteCount` bytes from the system's secure random source, in base64url without padding.
QString randomBase64URL(int byteCount);
// The SHA-256 digest of the verifier's UTF-8 bytes, in base64url without padding.
QString pkceChallenge(const QString& verifier);
bool constantTimeEquals(const QString& left, const QString& right);

} // namespace quillon::account
