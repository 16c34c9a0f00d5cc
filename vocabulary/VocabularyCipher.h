#pragma once
// AES-256-GCM for the vocabulary file: a sealed box is nonce (12 bytes), ciphertext and tag
// (16 bytes), authenticated with the format's fixed associated data.

#include <QByteArray>

#include <optional>

namespace quillon::VocabularyCipher {

constexpr int kKeyLength = 32;
constexpr int kMinimumBoxLength = 12 + 16;

// Fresh bytes from the system's secure random source.
std::optional<QByteArray> randomBytes(int count);
// A new random nonce for every seal.
std::optional<QByteArray> seal(const QByteArray& plaintext, const QByteArray& key);
// None unless the box opens under the key: too short, tampered, wrong key.
std::optional<QByteArray> open(const QByteArray& box, const QByteArray& key);

} // namespace quillon::VocabularyCipher
