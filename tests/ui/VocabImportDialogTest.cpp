// The import sheet's dialog over fixture homes and the real vocabulary store: a source opened,
// one candidate unticked and imported; a file chosen in the file dialog imported whole, with its
// duplicates and the room for terms added by hand; the paste page's way to the preview and back;
// Escape and closing the window.
#include "ui/dictionary/VocabImportDialog.h"

#include "services/L.h"
#include "services/SentenceValues.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/ui/InkCompare.h"
#include "tests/ui/OwnChild.h"
#include "tests/vocabulary/import/FixtureHome.h"
#include "ui/components/Buttons.h"
#include "ui/components/TextFields.h"
#include "ui/dictionary/VocabImportRows.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillon::ui {
namespace {

using namespace vocab_import;
using VocabImport::App;
using quillon::testing::waitUntil;
using VocabImport::testing::FixtureHome;

const QString kSupport = QStringLiteral("Library/Application Support/");

// The visible buttons of a kind (the rows have no meta-object of their own), in creation order.
template<typename Button> QList<Button*> shownButtons(QWidget& root)
{
    QList<Button*> shown;
    for (QAbstractButton* each : root.findChildren<QAbstractButton*>()) {
        if (auto* button = dynamic_cast<Button*>(each); button && button->isVisible())
            shown << button;
    }
    return shown;
}

template<typename Button> Button* buttonTitled(QWidget& root, const QString& title)
{
    for (Button* button : shownButtons<Button>(root)) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

QStringList shownCandidates(QWidget& root)
{
    QStringList terms;
    for (CandidateRow* row : shownButtons<CandidateRow>(root))
        terms << row->text();
    return terms;
}

class VocabImportDialogTest : public ::testing::Test
{
protected:
    VocabImportDialogTest() { m_localisation.preferredLanguages = QStringList{"en"}; }
    ~VocabImportDialogTest() override { VocabularyStore::discardAllIsolated(); }

    std::unique_ptr<VocabImportDialog> show(std::optional<PreviewStart> initial = {})
    {
        auto dialog = std::make_unique<VocabImportDialog>([this](int count) { m_closed << count; },
                                                          std::move(initial),
                                                          VocabImport::Env{m_home.path(), false});
        dialog->show();
        return dialog;
    }

    QStringList storedTerms() const { return Vocabulary::store()->lists().terms; }

    bool waitForStep(VocabImportDialog& dialog, Step step)
    {
        return waitUntil([&] { return dialog.model().step() == step; });
    }

    // A new page is laid out on the next turn of the event loop.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

    LocalisationHooks m_localisation;
    FixtureHome m_home;
    Vocabulary::ScopedStore m_store{VocabularyStore::isolatedForSelfCheck()};
    QList<int> m_closed;
};

TEST_F(VocabImportDialogTest, AnOpenedSourceImportsExactlyTheTickedTerms)
{
    Vocabulary::addManual({"Figma"});
    m_home.write(kSupport + "Aqua Voice/settings.json",
                 R"({"dictionary":["Kafka","Zed","figma","Grafana"]})");
    auto dialog = show();
    ASSERT_TRUE(waitUntil([&] {
        const auto* row = buttonTitled<ChoiceRow>(*dialog, "Aqua Voice");
        return row && row->detail() == L("imp.status.new", {3});
    }));
    QTest::mouseClick(buttonTitled<ChoiceRow>(*dialog, "Aqua Voice"), Qt::LeftButton);
    ASSERT_EQ(dialog->model().step(), Step::preview);
    EXPECT_EQ(shownCandidates(*dialog), (QStringList{"Kafka", "Zed", "Grafana"}));

    QTest::mouseClick(buttonTitled<CandidateRow>(*dialog, "Zed"), Qt::LeftButton);
    InkButton* import = buttonTitled<InkButton>(*dialog, L("imp.importN", {2}));
    ASSERT_TRUE(import);
    QTest::mouseClick(import, Qt::LeftButton);

    EXPECT_EQ(m_closed, QList<int>{2});
    EXPECT_EQ(storedTerms(), (QStringList{"Figma", "Kafka", "Grafana"}));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(VocabImportDialogTest, AFileChosenInTheFileDialogIsImportedWithinTheRoom)
{
    struct Case
    {
        const char* name;
        int alreadyManual;
        QStringList imported;
    };
    const Case cases[] = {
        {"room for all", 0, {"Kafka", "Zed", "Grafana"}},
        {"room for two", 298, {"Kafka", "Zed"}},
    };
    const QString file =
        m_home.write("terms.json", R"(["Kafka","Zed","Figma","kafka","Grafana",")" +
                                       QByteArray(61, 'x') + R"("])");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vocabulary::ScopedStore store{VocabularyStore::isolatedForSelfCheck()};
        QStringList existing{"Figma"};
        for (int index = 1; index < c.alreadyManual; ++index)
            existing << QStringLiteral("Known%1").arg(index);
        Vocabulary::addManual(existing);
        m_closed.clear();
        auto dialog = show();
        QTimer::singleShot(0, dialog.get(), [&] {
            ASSERT_TRUE(waitUntil([] {
                return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
            }));
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            panel->selectFile(file);
            static_cast<QDialog*>(panel)->accept();
        });
        QTest::mouseClick(buttonTitled<ChoiceRow>(*dialog, L("imp.file")), Qt::LeftButton);
        ASSERT_TRUE(waitForStep(*dialog, Step::preview));
        EXPECT_EQ(dialog->model().previewTitle(), L("imp.from", {"terms.json"}, Values::isolated));
        EXPECT_EQ(shownCandidates(*dialog), (QStringList{"Kafka", "Zed", "Grafana"}));
        QTest::mouseClick(
            buttonTitled<InkButton>(*dialog, L("imp.importN", {int(c.imported.size())})),
            Qt::LeftButton);
        EXPECT_EQ(m_closed, QList<int>{int(c.imported.size())});
        const QStringList terms = storedTerms();
        EXPECT_EQ(terms.mid(terms.size() - c.imported.size()), c.imported);
        EXPECT_EQ(terms.size(), existing.size() + c.imported.size());
    }
}

TEST_F(VocabImportDialogTest, ThePastePageReachesThePreviewAndBack)
{
    auto dialog = show();
    QTest::mouseClick(buttonTitled<ChoiceRow>(*dialog, L("imp.paste")), Qt::LeftButton);
    ASSERT_EQ(dialog->model().step(), Step::paste);
    InkButton* preview = buttonTitled<InkButton>(*dialog, L("imp.preview"));
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->isEnabled());
    auto* editor = dialog->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "Kubernetes");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "Figma");
    EXPECT_TRUE(preview->isEnabled());
    QTest::mouseClick(preview, Qt::LeftButton);
    ASSERT_EQ(dialog->model().step(), Step::preview);
    EXPECT_EQ(shownCandidates(*dialog), (QStringList{"Kubernetes", "Figma"}));

    // Escape leads back to the editor with its text, then to the sources, then closes with 0.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    ASSERT_EQ(dialog->model().step(), Step::paste);
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>()->toPlainText(), "Kubernetes\nFigma");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->model().step(), Step::sources);
    EXPECT_TRUE(m_closed.isEmpty());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(m_closed, QList<int>{0});
}

// Return is the default action of the paste and guided pages: in the editor it starts a new
// line; with the focus anywhere else it opens the preview.
TEST_F(VocabImportDialogTest, ReturnOutsideTheEditorOpensThePreview)
{
    struct Case
    {
        const char* name;
        std::optional<PreviewStart> initial;
        Step page;
    };
    const Case cases[] = {
        {"paste page", std::nullopt, Step::paste},
        {"guided page", Guide{App::aquaVoice, std::nullopt}, Step::guided},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = show(c.initial);
        if (!c.initial)
            QTest::mouseClick(buttonTitled<ChoiceRow>(*dialog, L("imp.paste")), Qt::LeftButton);
        ASSERT_TRUE(waitForStep(*dialog, c.page));
        auto* editor = dialog->findChild<QPlainTextEdit*>();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, "Kubernetes");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "Figma");
        EXPECT_EQ(dialog->model().step(), c.page);
        EXPECT_EQ(editor->toPlainText(), "Kubernetes\nFigma");

        // Shortcuts answer in the active window only.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        SoftButton* back = buttonTitled<SoftButton>(*dialog, L("imp.back"));
        ASSERT_TRUE(back);
        back->setFocus();
        QTest::keyClick(back, Qt::Key_Return);
        ASSERT_EQ(dialog->model().step(), Step::preview);
        EXPECT_EQ(shownCandidates(*dialog), (QStringList{"Kubernetes", "Figma"}));
    }
}

TEST_F(VocabImportDialogTest, TheLeftOutLinesStandFourPointsApart)
{
    Vocabulary::addManual({"Kafka"});
    auto dialog = show(PasteText{"Kafka\nteh -> the\nThis is a whole sentence."});
    ASSERT_TRUE(waitForStep(*dialog, Step::preview));
    settle();
    const QStringList expected = dialog->model().leftOutLines();
    ASSERT_EQ(expected.size(), 3);
    QList<QLabel*> lines;
    for (const QString& text : expected) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == text)
                lines << label;
        }
    }
    ASSERT_EQ(lines.size(), 3);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        SCOPED_TRACE(lines[index]->text().toStdString());
        const QRect shown = lines[index]->geometry();
        EXPECT_GE(shown.height(), lines[index]->heightForWidth(shown.width()));
        if (index > 0) {
            EXPECT_EQ(shown.top() - lines[index - 1]->geometry().bottom() - 1, 4);
        }
    }
}

// The guided page's paste box stands 4 points further from the steps than the steps from each
// other, and its typed text keeps to its placeholder as in any such box.
TEST_F(VocabImportDialogTest, TheGuidedPasteBoxIsSetApartAndItsTextKeepsToItsPlaceholder)
{
    auto dialog = show(Guide{App::typeless, std::nullopt});
    ASSERT_TRUE(waitForStep(*dialog, Step::guided));
    settle();
    auto* editor = quillon::testing::ownChild<InkTextEditor>(*dialog);
    ASSERT_TRUE(editor);
    PaletteText* manual = nullptr;
    for (PaletteText* text : quillon::testing::ownChildren<PaletteText>(*dialog)) {
        if (text->isVisible() && text->text() == L("imp.read.manual"))
            manual = text;
    }
    ASSERT_TRUE(manual);
    const int manualBottom = manual->mapTo(dialog.get(), QPoint(0, manual->height())).y();
    EXPECT_EQ(editor->mapTo(dialog.get(), QPoint(0, 0)).y() - manualBottom, 12 + 4);

    // Against a box of its own: the text and the placeholder keep the distance the box gives them.
    const auto textBelowPlaceholder = [](const InkTextEditor& box) {
        return box.editor()->mapTo(&box, QPoint(0, 0)).y() - box.placeholder()->geometry().top();
    };
    InkTextEditor alone(QStringLiteral("Kubernetes"), 13, 12);
    alone.resize(editor->size());
    alone.show();
    settle();
    EXPECT_EQ(textBelowPlaceholder(*editor), textBelowPlaceholder(alone));
}

TEST_F(VocabImportDialogTest, ALongPreviewListsEveryCandidateInOrder)
{
    QStringList terms;
    for (int index = 0; index < 250; ++index)
        terms << QStringLiteral("Term%1").arg(index);
    auto dialog = show(PasteText{terms.join(u'\n')});
    ASSERT_EQ(dialog->model().step(), Step::preview);
    // The rows past the first screenful come on later turns of the event loop.
    EXPECT_TRUE(waitUntil([&] { return shownCandidates(*dialog).size() == terms.size(); }));
    EXPECT_EQ(shownCandidates(*dialog), terms);
    const QList<CandidateRow*> rows = shownButtons<CandidateRow>(*dialog);
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end() - 1,
                            [](const CandidateRow* row) { return row->on(); }));
    QTest::mouseClick(rows.last(), Qt::LeftButton);
    EXPECT_FALSE(dialog->model().selected().contains(249));
}

TEST_F(VocabImportDialogTest, ClosingTheWindowCancelsOnce)
{
    auto dialog = show();
    QTest::mouseClick(buttonTitled<ChoiceRow>(*dialog, L("imp.paste")), Qt::LeftButton);
    dialog->close();
    EXPECT_EQ(m_closed, QList<int>{0});
    EXPECT_EQ(storedTerms(), QStringList{});
}

// A source's row right to left is its left-to-right form mirrored: the leading picture and the
// texts from the right, the arrow at the left pointing on, the separator from its indent on the
// right.
// A page title keeps to two lines: a file of a very long name gives a preview title cut after
// its second line.
TEST_F(VocabImportDialogTest, APageTitleKeepsToTwoLines)
{
    const QString name = QString(QStringLiteral("a-very-long-file-name-")).repeated(8) +
                         QStringLiteral(".txt");
    const QString path = QDir(m_home.path()).filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Kubernetes\nFigma\n");
    file.close();
    auto dialog = show(ImportFile{path});
    ASSERT_TRUE(waitForStep(*dialog, Step::preview));
    PaletteText* title = nullptr;
    for (PaletteText* text : quillon::testing::ownChildren<PaletteText>(*dialog))
        if (text->isVisible() && text->text() == dialog->model().previewTitle())
            title = text;
    ASSERT_TRUE(title);
    const int line = QFontMetrics(title->font()).lineSpacing();
    EXPECT_GT(title->heightForWidth(title->width()), line) << "the title wraps";
    EXPECT_LE(title->heightForWidth(title->width()), 2 * line + 2) << "to two lines";
}

TEST(ChoiceRowDirection, ItsTextsArrowAndSeparatorMirrorRightToLeft)
{
    constexpr int kWidth = 400;
    constexpr int kLeadingSide = 24;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rightToLeft = direction == Qt::RightToLeft;
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        auto* leading = new QWidget;
        leading->setFixedSize(kLeadingSide, kLeadingSide);
        ChoiceRow row(QStringLiteral("Title"), QStringLiteral("Detail"), false, RowEnd::separator,
                      leading);
        row.setLayoutDirection(direction);
        row.resize(kWidth, row.sizeHint().height());
        row.layout()->activate();
        // Mirrored about the row's middle when it reads right to left.
        const auto shown = [&](int x) { return rightToLeft ? kWidth - 1 - x : x; };

        const int textStart = ChoiceRow::kHorizontalPadding + kLeadingSide + ChoiceRow::kSpacing;
        QWidget* title = nullptr;
        for (QWidget* child : row.findChildren<QWidget*>())
            if (auto* text = dynamic_cast<PaletteText*>(child); text && text->text() == "Title")
                title = text;
        ASSERT_TRUE(title);
        const QRect place = title->geometry();
        EXPECT_EQ(rightToLeft ? place.right() : place.left(), shown(textStart));

        QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto inkBetween = [&](int from, int to) {
            int ink = 0;
            for (int x = std::min(from, to); x <= std::max(from, to); ++x)
                for (int y = 0; y < image.height() - 1; ++y)
                    ink += image.pixelColor(x, y).lightness() < 200;
            return ink;
        };
        const int arrowStart = kWidth - ChoiceRow::kHorizontalPadding - int(ChoiceRow::kArrowSize);
        EXPECT_GT(inkBetween(shown(arrowStart), shown(kWidth - ChoiceRow::kHorizontalPadding)), 0)
            << "the arrow at the trailing edge";
        const int bottom = image.height() - 1;
        EXPECT_NE(image.pixelColor(shown(ChoiceRow::kSeparatorIndent + 4), bottom),
                  QColor(Qt::white))
            << "the separator past its indent";
        EXPECT_EQ(image.pixelColor(shown(4), bottom), QColor(Qt::white))
            << "nothing within the indent";
    }
}

const char* const kTermsOfMixedSigns[] = {"C++", "Node.js!", "(beta) v2"};

// A term is another application's text: in a right-to-left interface it stands at the right but
// reads in the order of its own letters, so "C++" is not drawn as "++C".
TEST(CandidateRowDirection, ATermReadsInTheOrderOfItsOwnLetters)
{
    constexpr int kWidth = 400;
    const auto termInk = [&](const QString& term, Qt::LayoutDirection direction) {
        CandidateRow row(term, std::nullopt, true, RowEnd::last);
        row.setLayoutDirection(direction);
        row.resize(kWidth, row.sizeHint().height());
        row.layout()->activate();
        PaletteText* text = nullptr;
        for (QWidget* child : row.findChildren<QWidget*>())
            if (auto* each = dynamic_cast<PaletteText*>(child); each && each->text() == term)
                text = each;
        EXPECT_TRUE(text);
        const QImage image = drawnOnWhite(*text);
        const Ink ink = inkIn(image);
        return std::pair{ink.image, ink.place.left() > image.width() / 2};
    };
    for (const char* term : kTermsOfMixedSigns) {
        SCOPED_TRACE(term);
        const auto [leftToRight, leftToRightAtTheRight] = termInk(term, Qt::LeftToRight);
        const auto [rightToLeft, rightToLeftAtTheRight] = termInk(term, Qt::RightToLeft);
        EXPECT_FALSE(leftToRightAtTheRight);
        EXPECT_TRUE(rightToLeftAtTheRight) << "at the leading edge";
        ASSERT_LE(std::abs(rightToLeft.width() - leftToRight.width()), 1);
        EXPECT_LT(inkApart(leftToRight, rightToLeft), kSameLetters)
            << "the same letters in the same order";
    }
}

// Inside the Hebrew "replaces" sentence the replaced term still reads in the order of its own
// letters: the sentence ends at its left with the term as it is drawn on its own.
TEST(CandidateRowDirection, TheReplacedTermKeepsItsOwnOrderInARightToLeftSentence)
{
    LocalisationHooks tables;
    tables.folders = QStringList{QStringLiteral(QUILLON_SOURCE_RESOURCES "/i18n")};
    tables.preferredLanguages = QStringList{QStringLiteral("he")};
    for (const char* term : kTermsOfMixedSigns) {
        SCOPED_TRACE(term);
        CandidateRow row(QStringLiteral("Term"), QString::fromUtf8(term), true, RowEnd::last);
        row.setLayoutDirection(Qt::RightToLeft);
        row.resize(400, row.sizeHint().height());
        row.layout()->activate();
        QLabel* line = nullptr;
        for (QLabel* each : row.findChildren<QLabel*>())
            if (each->property("fullText").isValid())
                line = each;
        ASSERT_TRUE(line);
        // Glyphs on whole pixels, so that the term's letters stand as far apart in the sentence
        // as on their own.
        QFont wholePixels = line->font();
        wholePixels.setHintingPreference(QFont::PreferFullHinting);
        line->setFont(wholePixels);
        const QImage shown =
            drawnOnWhite(row).copy(QRect(line->mapTo(&row, QPoint()), line->size()));
        ASSERT_EQ(row.shownOriginal(), line->property("fullText").toString()) << "shown whole";

        // The term in the line's font and height, so that its letters stand as high.
        QLabel alone(QString::fromUtf8(term));
        alone.setFont(line->font());
        alone.setPalette(line->palette());
        alone.resize(alone.sizeHint().width(), line->height());
        const Ink termAlone = inkIn(drawnOnWhite(alone));
        const Ink sentence = inkIn(shown);
        ASSERT_GT(sentence.place.width(), termAlone.place.width()) << "the term and more";
        const QImage sentenceEnd = shown.copy(
            QRect(QPoint(sentence.place.left(), termAlone.place.top()), termAlone.place.size()));
        EXPECT_LT(inkApart(termAlone.image, sentenceEnd), kSameLetters)
            << "the same letters in the same order";
    }
}

// A choice row's detail and a candidate's term wrap to a second line at most and are cut after
// it.
TEST(ImportRowLines, ADetailAndATermKeepToTwoLines)
{
    const QString longText =
        QStringLiteral("a text far longer than any row holds on one line or two, so that it must "
                       "wrap again and again before it ends, on and on, line after line");
    constexpr int kWidth = 260;
    auto* leading = new QWidget;
    leading->setFixedSize(28, 28);
    ChoiceRow choice(QStringLiteral("Title"), longText, false, RowEnd::last, leading);
    CandidateRow candidate(longText, std::nullopt, true, RowEnd::last);
    for (QWidget* row : {static_cast<QWidget*>(&choice), static_cast<QWidget*>(&candidate)}) {
        SCOPED_TRACE(row == &choice ? "choice row" : "candidate row");
        row->resize(kWidth, row->heightForWidth(kWidth) > 0 ? row->heightForWidth(kWidth)
                                                             : row->sizeHint().height());
        row->layout()->activate();
        PaletteText* shown = nullptr;
        for (PaletteText* text : quillon::testing::ownChildren<PaletteText>(*row))
            if (text->text() == longText)
                shown = text;
        ASSERT_TRUE(shown);
        const int lines = QFontMetrics(shown->font()).lineSpacing();
        EXPECT_GT(shown->heightForWidth(shown->width()), lines) << "it wraps";
        EXPECT_LE(shown->heightForWidth(shown->width()), 2 * lines + 2) << "to two lines";
    }
}

// A candidate's "replaces" line is in the secondary ink, lighter than its term.
TEST(ImportRowLines, TheReplacesLineIsInTheSecondaryInk)
{
    CandidateRow row(QStringLiteral("K8s"), QStringLiteral("Kubernetes"), true, RowEnd::last);
    row.resize(360, row.sizeHint().height());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    const QImage image = row.grab().toImage();
    auto* label = row.findChild<QLabel*>();
    ASSERT_TRUE(label);
    const QRect box(label->mapTo(&row, QPoint(0, 0)) * image.devicePixelRatio(),
                    label->size() * image.devicePixelRatio());
    // The darkest pixel of the line is its text's own colour.
    int darkest = 255;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    const int secondary = palette::kInkSecondary.in(row).lightness();
    EXPECT_NEAR(darkest, secondary, 12);
}

} // namespace
} // namespace quillon::ui
