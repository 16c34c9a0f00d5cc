#pragma once
// A small deterministic mutation fuzzer: seed files changed a few bytes at a time (bits flipped,
// bytes replaced, tokens that readers treat specially put in, ranges dropped or repeated, the
// end cut off), from a fixed seed, so a run that finds a fault finds it again.

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace quillon::fuzz {

class Mutator
{
public:
    // `tokens`: pieces the readers of one kind give meaning to, put in whole.
    Mutator(std::uint64_t seed, QList<QByteArray> tokens, qsizetype largest);

    // One to four changes of `input`, never larger than the limit.
    QByteArray mutated(const QByteArray& input);
    // A number below `bound` (above 0).
    std::uint64_t below(std::uint64_t bound);

private:
    void changeOnce(QByteArray& bytes);

    std::uint64_t m_state;
    QList<QByteArray> m_tokens;
    qsizetype m_largest;
};

} // namespace quillon::fuzz
