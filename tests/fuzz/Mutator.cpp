#include "tests/fuzz/Mutator.h"

#include <algorithm>

namespace quillon::fuzz {

namespace {

// Bytes that end, open or escape something in one of the formats read.
constexpr char kTelling[] = {'\0', '\n', '\r', '\\', '"', '<', '>', '[', ']', '{', '}', ':',
                             '&',  '#',  '(',  ')',  '\x7F', '\x80', '\xBF', '\xC3', '\xF0',
                             '\xFF'};

// The longest range one change repeats.
constexpr qsizetype kLongestRepeat = 4096;

} // namespace

Mutator::Mutator(std::uint64_t seed, QList<QByteArray> tokens, qsizetype largest)
    : m_state(seed)
    , m_tokens(std::move(tokens))
    , m_largest(largest)
{
}

std::uint64_t Mutator::below(std::uint64_t bound)
{
    // splitmix64: small, fast and the same on every machine.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) % bound;
}

QByteArray Mutator::mutated(const QByteArray& input)
{
    QByteArray bytes = input;
    const std::uint64_t changes = 1 + below(4);
    for (std::uint64_t i = 0; i < changes; ++i)
        changeOnce(bytes);
    if (bytes.size() > m_largest)
        bytes.truncate(m_largest);
    return bytes;
}

void Mutator::changeOnce(QByteArray& bytes)
{
    const auto at = [&](qsizetype size) { return qsizetype(below(std::uint64_t(size) + 1)); };
    switch (below(6)) {
    case 0: // a bit flipped
        if (!bytes.isEmpty()) {
            const qsizetype i = at(bytes.size() - 1);
            bytes[i] = char(bytes[i] ^ char(1 << below(8)));
        }
        break;
    case 1: // a byte replaced by a telling one
        if (!bytes.isEmpty())
            bytes[at(bytes.size() - 1)] = kTelling[below(sizeof kTelling)];
        break;
    case 2: // a token put in
        if (!m_tokens.isEmpty())
            bytes.insert(at(bytes.size()), m_tokens.at(qsizetype(below(m_tokens.size()))));
        break;
    case 3: { // a range dropped
        const qsizetype from = at(bytes.size());
        bytes.remove(from, at(bytes.size() - from));
        break;
    }
    case 4: { // a range repeated
        const qsizetype from = at(bytes.size());
        const qsizetype length = std::min(at(bytes.size() - from), kLongestRepeat);
        const QByteArray piece = bytes.mid(from, length);
        bytes.insert(at(bytes.size()), piece.repeated(1 + qsizetype(below(8))));
        break;
    }
    default: // the end cut off
        bytes.truncate(at(bytes.size()));
        break;
    }
}

} // namespace quillon::fuzz
