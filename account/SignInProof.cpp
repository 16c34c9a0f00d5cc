/*
 * Makes the random strings and the challenge for a browser sign-in and compares secrets, working
 * on bytes and sharing one base64url encoder without padding.
 */
#include "account/SignInProof.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <vector>

namespace quillon::account {

namespace {

QString base64URL(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QString randomBase64URL(int byteCount)
{
    // Rounded up to whole 4-byte words: 32 bytes take 8 words, 5 would take 2 with the last 3
    // bytes left unused.
    std::vector<quint32> words((byteCount + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), byteCount);
    return base64URL(bytes);
}

QString pkceChallenge(const QString& verifier)
{
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

bool constantTimeEquals(const QString& left, const QString& right)
{
    const QByteArray a = left.toUtf8();
    const QByteArray b = right.toUtf8();
    // Different lengths already set a bit here, so a matching prefix is not enough. The loop
    // collects differences without leaving early.
    unsigned difference = unsigned(a.size() ^ b.size());
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i)
        difference |= unsigned(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace quillon::account
