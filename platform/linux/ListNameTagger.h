#pragma once
// A tagger of names built from name lists and a few conservative rules, for desktops without a
// statistical tagger. Personal names come from the lists; a run of capitalised words that is no
// personal name is tagged an organisation (places are not told apart from them).
//
// Chinese: a surname from the surname table followed by a given name of one or two Han
// characters that the word segmenter leaves on their own (an ordinary word that starts with a
// surname character, such as 高兴 or 马上, is one segment and so no name), or a name the
// segmenter knows as a word when it stands on its own between punctuation, spaces or the ends of
// the text (《呐喊》张三).
// Latin: a capitalised given name from the given-name lists, joined with a capitalised family
// or given name that follows it (John Smith, Mary Ann). A given name that is also a common word
// (Will, Bill, May, Rose) is a name only when its family name follows.

#include "platform/NameTagger.h"
#include "platform/WordList.h"

#include <QSet>
#include <QStringList>

#include <memory>

namespace quillon::platform {

struct NameLists
{
    QStringList chineseSurnames; // single and double, simplified; traditional forms are derived
    QStringList givenNames;
    QStringList familyNames;
    std::shared_ptr<const WordList> commonWords; // may be null: no word counts as common
};

class ListNameTagger : public NameTagger
{
public:
    explicit ListNameTagger(const NameLists& lists);

    // The lists of this system: the surname table built into the program, the given and family
    // names of the random-identity package (none when it is not installed) and the given common
    // words.
    static NameLists systemLists(std::shared_ptr<const WordList> commonWords);

    std::vector<TaggedName> names(const QString& text) const override;

private:
    void addChineseNames(const QString& text, std::vector<TaggedName>& found) const;
    void addLatinNames(const QString& text, std::vector<TaggedName>& found) const;
    // Two or more capitalised words in a row that are no personal name, away from the start of
    // a sentence: the name of a product, a company or a place (Wisp Flow, Acme Robotics).
    void addOrganisations(const QString& text, std::vector<TaggedName>& found) const;
    bool isGivenName(const QString& word) const;
    bool isCommonWord(const QString& word) const;

    QSet<QString> m_surnames;    // single and double, both scripts
    QSet<QString> m_givenNames;  // lower case
    QSet<QString> m_familyNames; // lower case
    std::shared_ptr<const WordList> m_commonWords;
};

} // namespace quillon::platform
