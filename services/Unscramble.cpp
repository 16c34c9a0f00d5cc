#include "services/Unscramble.h"

#include <array>
#include <cstdint>
#include <optional>

namespace quillon {

namespace {

// Shared with the build step through this file; changing it means rebuilding every list.
constexpr std::array<std::uint8_t, 16> kScrambleTable = {
    0x5a, 0xc3, 0x19, 0x7e, 0xe4, 0x28, 0x91, 0x0d, 0xb6, 0x43, 0xf2, 0x6f, 0x37, 0xa8, 0x8c, 0xd5};

bool isBase64Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// RFC 4648 with padding and nothing else: any other character, white space included, fails.
std::optional<QByteArray> decodeStrictBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Letter(text[i]))
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), qsizetype(text.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

QByteArray unscrambleBytes(QByteArrayView bytes)
{
    QByteArray result(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto position = static_cast<std::uint8_t>(i & 0xff);
        result[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ position ^
                                      kScrambleTable[std::size_t(i % 16)]);
    }
    return result;
}

QString unscrambleString(std::string_view stored)
{
    const auto bytes = decodeStrictBase64(stored);
    if (!bytes)
        return {};
    // fromUtf8 puts U+FFFD in place of every invalid sequence.
    return QString::fromUtf8(unscrambleBytes(*bytes));
}

QStringList unscrambleStrings(ScrambledList stored)
{
    QStringList texts;
    texts.reserve(qsizetype(stored.size()));
    for (const std::string_view entry : stored)
        texts.append(unscrambleString(entry));
    return texts;
}

QSet<QString> unscrambleStringSet(ScrambledList stored)
{
    QSet<QString> texts;
    for (const std::string_view entry : stored)
        texts.insert(unscrambleString(entry));
    return texts;
}

QByteArray scrambleString(const QString& text)
{
    return unscrambleBytes(text.toUtf8()).toBase64();
}

} // namespace quillon
