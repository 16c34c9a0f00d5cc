// The import sheet as its preview image draws it, without scroll views (a process-wide switch,
// which is why these cases run in an executable of their own): a preview longer than the sheet
// keeps every row at its own height, at least the rows' least height, and cuts the list at the
// bottom instead of squeezing the rows into the room.
#include "ui/dictionary/VocabImportDialog.h"

#include "services/L.h"
#include "tests/vocabulary/import/FixtureHome.h"
#include "ui/dictionary/VocabImportRows.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

using namespace vocab_import;
using VocabImport::testing::FixtureHome;

TEST(VocabImportRendering, ALongPreviewKeepsItsRowsHeightAndIsCutAtTheBottom)
{
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{"en"};
    FixtureHome home;
    Vocabulary::ScopedStore store{VocabularyStore::isolatedForSelfCheck()};
    setVocabImportRendering();
    QStringList terms;
    for (int index = 0; index < 60; ++index)
        terms << QStringLiteral("Typeless term %1").arg(index);
    VocabImportDialog sheet([](int) {}, PasteText{terms.join(u'\n')},
                            VocabImport::Env{home.path(), false});
    sheet.resize(540, 620);
    sheet.show();
    QApplication::processEvents();
    ASSERT_EQ(sheet.model().step(), Step::preview);
    EXPECT_TRUE(sheet.findChildren<QScrollArea*>().isEmpty()) << "no scroll view is made";

    QList<CandidateRow*> rows;
    for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>())
        if (auto* row = dynamic_cast<CandidateRow*>(button))
            rows << row;
    ASSERT_EQ(rows.size(), terms.size()) << "every candidate is laid out";
    int cut = 0;
    int previousBottom = 0;
    for (const CandidateRow* row : rows) {
        SCOPED_TRACE(row->text().toStdString());
        EXPECT_GE(row->height(), CandidateRow::kMinimumHeight) << "a row keeps its height";
        EXPECT_GE(row->height(), row->sizeHint().height());
        // Each row below the one before, none drawn over it.
        const int top = row->mapTo(&sheet, QPoint()).y();
        EXPECT_GE(top, previousBottom) << "the rows overlap";
        previousBottom = top + row->height();
        if (previousBottom > sheet.height())
            ++cut;
    }
    EXPECT_GT(cut, 0) << "the rows that do not fit lie past the sheet's bottom";
    VocabularyStore::discardAllIsolated();
}

} // namespace
} // namespace quillon::ui
