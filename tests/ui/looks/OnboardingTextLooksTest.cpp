// The learn page's sample text reads on its practice area in light and dark.
#include "onboarding/LearnPointVisual.h"
#include "onboarding/OnboardingModel.h"
#include "services/L.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/looks/Palette.h"

#include <QTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

TEST(OnboardingTextLooks, TheLearnPagesSampleTextReadsInEitherAppearance)
{
    // Declared outside the loop so that it holds for both appearances.
    quillon::testing::ReducedMotion reducedMotion;
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{QStringLiteral("en")};
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        SCOPED_TRACE(appearance == ui::Appearance::dark ? "dark" : "light");
        onboarding::OnboardingModel model{onboarding::OnboardingModel::Hooks{}};
        // The select task is set before the visual is built on the model.
        model.showPreviewPractice({.learnTask = onboarding::LearnTask::select});
        QWidget window;
        ui::applyAppearance(window, appearance);
        auto* layout = new QVBoxLayout(&window);
        // The layout gives this widget to the window, which deletes it. The model is declared
        // before the window, so it outlives the widget built on it.
        auto* learn = new onboarding::LearnPointVisual(model);
        layout->addWidget(learn);
        window.resize(480, 420);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        learn->refresh();
        QTextEdit* sample = learn->sampleText();
        ASSERT_NE(sample, nullptr);
        const QImage image = test::renderLook(window).image;
        // The viewport is the text area without the edit's frame, mapped to window coordinates,
        // which serve directly as pixels of the image.
        const QRect where(sample->viewport()->mapTo(&window, QPoint()), sample->viewport()->size());
        // The commonest colour counts as background and the pixel furthest from it as ink, so the
        // text's strongest pixel has to reach the limit.
        EXPECT_GE(test::inkOnBackground(image, where).contrast, test::kBodyTextContrast);
    }
}

} // namespace
