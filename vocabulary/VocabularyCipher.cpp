/*
 * Seals and opens byte arrays with OpenSSL's AES-256-GCM. Sealing lays out nonce, ciphertext and
 * tag in one array, and opening cuts the same three parts back out by length. Both bind the same
 * associated data before the payload and return nothing on failure. No state is kept between
 * calls: each makes its own context.
 */
#include "vocabulary/VocabularyCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace quillon::VocabularyCipher {
namespace {

// Authenticated with every seal and open; never stored in the file.
constexpr char kAssociatedData[] = "Quillon vocabulary v1";
static_assert(sizeof(kAssociatedData) - 1 == 21);

constexpr int kNonceLength = 12;
constexpr int kTagLength = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Null when the allocation fails, so callers test it before use; the deleter frees the context on
// every return path.
CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

auto bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

auto bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// A null output buffer makes OpenSSL take the bytes as associated data. This has to run after the
// key and nonce are set and before the payload.
bool addAssociatedData(EVP_CIPHER_CTX* context)
{
    int length = 0;
    return EVP_CipherUpdate(context, nullptr, &length,
                            reinterpret_cast<const unsigned char*>(kAssociatedData),
                            int(sizeof(kAssociatedData) - 1)) == 1;
}

} // namespace

std::optional<QByteArray> randomBytes(int count)
{
    QByteArray out(count, '\0');
    if (RAND_bytes(bytes(out), count) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> seal(const QByteArray& plaintext, const QByteArray& key)
{
    if (key.size() != kKeyLength)
        return std::nullopt;
    const auto nonce = randomBytes(kNonceLength);
    auto context = newContext();
    if (!nonce || !context)
        return std::nullopt;
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(*nonce)) !=
            1 ||
        !addAssociatedData(context.get()))
        return std::nullopt;
    QByteArray cipherText(plaintext.size(), '\0');
    int written = 0;
    // Empty plaintext skips the update and still gets a tag, giving a box of 12 + 0 + 16 = 28
    // bytes, the least that open accepts.
    if (!plaintext.isEmpty() && EVP_EncryptUpdate(context.get(), bytes(cipherText), &written,
                                                  bytes(plaintext), int(plaintext.size())) != 1)
        return std::nullopt;
    int finalLength = 0;
    QByteArray tag(kTagLength, '\0');
    if (EVP_EncryptFinal_ex(context.get(), bytes(cipherText) + written, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, bytes(tag)) != 1)
        return std::nullopt;
    QByteArray box = *nonce;
    box.append(cipherText).append(tag);
    return box;
}

std::optional<QByteArray> open(const QByteArray& box, const QByteArray& key)
{
    if (key.size() != kKeyLength || box.size() < kMinimumBoxLength)
        return std::nullopt;
    const QByteArray nonce = box.left(kNonceLength);
    // A 40-byte box gives a 12-byte nonce, 40 - 12 - 16 = 12 bytes of ciphertext and a 16-byte
    // tag. The length check above keeps this from going negative.
    const QByteArray cipherText = box.mid(kNonceLength, box.size() - kNonceLength - kTagLength);
    QByteArray tag = box.right(kTagLength);
    auto context = newContext();
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) !=
            1 ||
        !addAssociatedData(context.get()))
        return std::nullopt;
    QByteArray plaintext(cipherText.size(), '\0');
    int written = 0;
    if (!cipherText.isEmpty() && EVP_DecryptUpdate(context.get(), bytes(plaintext), &written,
                                                   bytes(cipherText), int(cipherText.size())) != 1)
        return std::nullopt;
    int finalLength = 0;
    // The expected tag must be set before the final call, which compares it. Until that succeeds
    // the decrypted bytes are unauthenticated, so a failure drops them.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), bytes(plaintext) + written, &finalLength) != 1)
        return std::nullopt;
    return plaintext;
}

} // namespace quillon::VocabularyCipher
