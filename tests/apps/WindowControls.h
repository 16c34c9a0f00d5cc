#pragma once
// The controls of a program's windows found as a user finds them, by the words the screen shows
// on them, and used as a user uses them: the pointer moved onto them and clicked.

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace quillon::testing {

// A line of text a window shows, and its place on the screen.
struct ShownLine
{
    QString text;
    QRect place;
};

// Whether the line holds the words; text recognition sets spaces between the characters of
// Chinese words, so spaces do not count.
bool holds(const ShownLine& line, const QString& words);

// What text recognition reads a window in: every script the program reads, or only simplified
// Chinese and English. Read in every script, the Noto CJK form of a simplified character may be
// taken for its traditional one (语 for 語); read in simplified Chinese alone it is not, and a
// window in English or traditional Chinese still reads as such.
enum class Reading { everyScript, simplifiedChinese };

// The lines of text the window shows now, read off the screen with text recognition.
std::vector<ShownLine> linesShownIn(const QString& window, Reading reading = Reading::everyScript);

// Where the line shows the words: all of it when it shows only them, else the narrowest part of it
// that still reads as them; none when it does not hold them.
std::optional<QRect> placeOfWordsIn(const ShownLine& line, const QString& words);

// Where the window shows the words on the screen (within one line); none when it does not.
std::optional<QRect> placeOfWords(const QString& window, const QString& words);

// Whether a column of the window, read on its own, shows the words, on one line or wrapped over
// the next ones: for the words that a reading of the whole window joined to the pane beside them.
bool showsInAColumn(const QString& window, const QString& words,
                    Reading reading = Reading::everyScript);

// Moves the pointer onto the middle of the place and clicks its left button.
void clickAt(const QRect& place);

} // namespace quillon::testing
