// The onboarding's wrapped notes, quotes, contribution details and the pointing practice's sample
// text keep their room between lines, measured on their pixels in light and dark, in English and
// in Hebrew.
#include "onboarding/ImproveDetails.h"
#include "onboarding/LearnPointVisual.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingModel.h"
#include "services/L.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Palette.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

constexpr int kColumnWidth = 170;

struct Case
{
    const char* name;
    // Puts the piece in the column and gives the text it shows, in the language in place; the
    // practice pieces follow the model.
    std::function<QString(QVBoxLayout&, OnboardingModel&)> build;
    double lineSpacing;
    // Lines the text takes at the least: the sample text has room for two.
    qsizetype lines = 4;
    // How near the pitch measured on whole rows must come; two lines of differing words, whose
    // middles stand apart by their letters, come less near.
    double within = 0.75;
};

QString noteText()
{
    return L("onb.mic.denied");
}

const Case kCases[] = {
    {"note",
     [](QVBoxLayout& column, OnboardingModel&) {
         addNote(column, noteText());
         return noteText();
     },
     2},
    {"quote",
     [](QVBoxLayout& column, OnboardingModel&) {
         column.addWidget(numberRow(1, L("onb.improve.title"), noteText()));
         return noteText();
     },
     1.5},
    {"details body",
     [](QVBoxLayout& column, OnboardingModel&) {
         column.addWidget(new ImproveDetails(ImproveDetails::Scroll::no));
         return L("onb.improve.body");
     },
     1.5},
    {"details item",
     [](QVBoxLayout& column, OnboardingModel&) {
         column.addWidget(new ImproveDetails(ImproveDetails::Scroll::no));
         return L("onb.improve.privacy");
     },
     1.5},
    {"pointing sample text",
     [](QVBoxLayout& column, OnboardingModel& model) {
         model.showPreviewPractice({.learnTask = LearnTask::select});
         column.addWidget(new LearnPointVisual(model));
         return L("onb.learn.doSelect");
     },
     3, 2, 1.25},
};

// The widget that draws the text, whatever kind it is: a text view draws on its viewport.
QWidget* labelShowing(QWidget& window, const QString& text)
{
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* spaced = dynamic_cast<ui::KeyTextLabel*>(widget);
        const auto* plain = qobject_cast<QLabel*>(widget);
        if ((spaced && spaced->text() == text) || (plain && plain->text() == text))
            return widget;
        if (widget->isVisible() && widget->accessibleName() == text) {
            const auto* view = qobject_cast<QAbstractScrollArea*>(widget);
            return view ? view->viewport() : widget;
        }
    }
    return nullptr;
}

TEST(TextLineSpacing, WrappedTextsKeepTheirRoomBetweenLines)
{
    quillon::testing::ReducedMotion reducedMotion;
    for (const char* language : {"en", "he"}) {
        LocalisationHooks tables;
        tables.folders = QStringList{QStringLiteral(QUILLON_SOURCE_RESOURCES "/i18n")};
        tables.preferredLanguages = QStringList{QString::fromLatin1(language)};
        const bool hebrew = QLatin1String(language) == QLatin1String("he");
        for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
            for (const Case& c : kCases) {
                SCOPED_TRACE(std::string(language) + ", " +
                             (appearance == ui::Appearance::dark ? "dark" : "light") + ", " +
                             c.name);
                OnboardingModel model{OnboardingModel::Hooks{}};
                QWidget window;
                window.setLayoutDirection(hebrew ? Qt::RightToLeft : Qt::LeftToRight);
                ui::applyAppearance(window, appearance);
                auto* column = new QVBoxLayout(&window);
                const QString text = c.build(*column, model);
                column->addStretch();
                window.resize(kColumnWidth, 700);
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                QWidget* label = labelShowing(window, text);
                ASSERT_NE(label, nullptr);
                const QImage image = window.grab().toImage();
                const QRect shown(label->mapTo(&window, QPoint()), label->size());
                const QRgb background = test::inkOnBackground(image, shown).background;
                const QList<double> lines = test::textLineCentres(image, shown, background);
                ASSERT_GE(lines.size(), c.lines) << "the text wraps";
                EXPECT_NEAR(test::linePitch(lines),
                            QFontMetricsF(label->font()).lineSpacing() + c.lineSpacing, c.within);
            }
        }
    }
}

} // namespace
