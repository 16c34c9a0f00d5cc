#pragma once
// The fixed rows of the correction-learning check: 170 edits of a pasted text with the words the
// rules must learn at once and the pairs they must remember for a second sighting, and three rows
// on where an edit must fall in the field to count.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct EditPairRow
{
    QString before;
    QString after;
    QStringList learned;
    // Pair labels: from, "→", to.
    QStringList remembered;
    // What the rules give here instead, where this desktop's language tools (hunspell, the word
    // list, the name tagger, ICU's segmenter) differ from the ones the row was written for.
    struct OnLinux
    {
        QStringList learned;
        QStringList remembered;
        const char* reason = "";
        // ICU's segmenter and its Han-Latin transliteration run under the simulated language
        // tools too, and so do the rules' own sound keys: a row they change differs there as well.
        enum class Cause { languageTools, segmenter, transliteration, soundKey };
        Cause cause = Cause::languageTools;
    };
    std::optional<OnLinux> onLinux;
};

struct PastedChunkRow
{
    QString name;
    QString before;
    QString after;
    // Whether the words obtained include the to-word of every unsure pair after the sure terms.
    bool withPairTargets = false;
    QStringList expected;
};

const std::vector<EditPairRow>& editPairCorpus();
const std::vector<PastedChunkRow>& pastedChunkRows();
// The text that was pasted in every pasted-chunk row.
QString pastedChunk();

} // namespace quillon::diagnostics
