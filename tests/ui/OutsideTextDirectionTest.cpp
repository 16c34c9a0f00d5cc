// Texts from elsewhere (a device's name, a recording's speech, a file's name) inside the windows'
// Hebrew sentences: each still reads in the order of its own letters.
#include "services/L.h"
#include "tests/ui/InkCompare.h"
#include "ui/dictionary/VocabImportSheet.h"
#include "ui/feedback/FeedbackView.h"
#include "ui/settings/MicrophonePicker.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace quillon::ui {
namespace {

// How far the best-matching stretch of the sentence is from the term drawn alone.
double termApartInSentence(const QString& sentence, const QString& term)
{
    QLabel line(sentence);
    line.setLayoutDirection(Qt::RightToLeft);
    QFont wholePixels = line.font();
    // Full hinting sets the glyphs on whole pixels, so the same letters give the same ink wherever
    // in the sentence they start. At fractional offsets their edges would differ from the term
    // drawn alone.
    wholePixels.setHintingPreference(QFont::PreferFullHinting);
    line.setFont(wholePixels);
    line.resize(line.sizeHint());
    QLabel alone(term);
    alone.setFont(wholePixels);
    // The term's label takes the sentence's height, so both texts are centred on the same rows and
    // the search below needs to move along x only.
    alone.resize(alone.sizeHint().width(), line.height());
    const Ink termAlone = inkIn(drawnOnWhite(alone));
    const QImage shown = drawnOnWhite(line);
    double best = std::numeric_limits<double>::max();
    // With a sentence 200 pixels wide and a term of 50, x runs from 0 to 150. A term wider than
    // the sentence leaves the largest double standing, which fails the caller's check.
    for (int x = 0; x + termAlone.place.width() <= shown.width(); ++x)
        best = std::min(best,
                        inkApart(termAlone.image, shown.copy(QRect(QPoint(x, termAlone.place.top()),
                                                                   termAlone.place.size()))));
    return best;
}

struct Place
{
    const char* name;
    std::function<QString(const QString& term)> sentence;
};

TEST(OutsideTextDirection, ATermFromElsewhereKeepsItsOwnOrderInAHebrewSentence)
{
    LocalisationHooks tables;
    tables.folders = QStringList{QStringLiteral(QUILLON_SOURCE_RESOURCES "/i18n")};
    tables.preferredLanguages = QStringList{QStringLiteral("he")};
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const Place places[] = {
        {"the microphone menu's default device",
         [](const QString& term) { return microphoneChoices({}, term, QString()).front().title; }},
        {"the feedback form's recording",
         [](const QString& term) {
             return FeedbackView::attachDetail(
                 support::NewestSession{QString(), std::chrono::system_clock::now(), term});
         }},
        {"the import sheet's file being read",
         [&](const QString& term) {
             const QString path = files.filePath(term);
             QFile file(path);
             // EXPECT, not ASSERT: a failing ASSERT returns without a value, which a lambda
             // returning a QString cannot do.
             EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("Kafka\n") > 0);
             file.close();
             VocabImportSheet sheet([](int) {}, std::nullopt, VocabImport::Env{files.path(), false},
                                    vocab_import::Collaborators{});
             sheet.importFile(path);
             // Without a message the sentence is empty, and the size check in the loop below stops
             // the test.
             return sheet.message() ? sheet.message()->title : QString();
         }},
    };
    // Each term has signs with no direction of their own at one end, and those follow the Hebrew
    // around them: left bare, "C++" would read "++C".
    const char* const terms[] = {"C++", "Node.js!", "(beta) v2", "USB Audio (2)"};
    for (const Place& place : places)
        for (const char* each : terms) {
            const QString term = QString::fromUtf8(each);
            SCOPED_TRACE(std::string(place.name) + ": " + each);
            const QString sentence = place.sentence(term);
            // A text that is the term alone would match itself without any Hebrew around it, so it
            // has to be longer.
            ASSERT_GT(sentence.size(), term.size()) << "the term and more";
            EXPECT_LT(termApartInSentence(sentence, term), kSameLetters)
                << "the same letters in the same order";
        }
}

} // namespace
} // namespace quillon::ui
