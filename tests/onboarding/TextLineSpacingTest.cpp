// The onboarding's wrapped notes, quotes and contribution details keep their room between lines,
// measured on their pixels in light and dark, in English and in Hebrew.
#include "onboarding/ImproveDetails.h"
#include "onboarding/OnboardingBlocks.h"
#include "services/L.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Palette.h"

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
    // Puts the piece in the column and gives the text it shows, in the language in place.
    std::function<QString(QVBoxLayout&)> build;
    double lineSpacing;
};

QString noteText()
{
    return L("onb.mic.denied");
}

const Case kCases[] = {
    {"note",
     [](QVBoxLayout& column) {
         addNote(column, noteText());
         return noteText();
     },
     2},
    {"quote",
     [](QVBoxLayout& column) {
         column.addWidget(numberRow(1, L("onb.improve.title"), noteText()));
         return noteText();
     },
     1.5},
    {"details body",
     [](QVBoxLayout& column) {
         column.addWidget(new ImproveDetails(ImproveDetails::Scroll::no));
         return L("onb.improve.body");
     },
     1.5},
    {"details item",
     [](QVBoxLayout& column) {
         column.addWidget(new ImproveDetails(ImproveDetails::Scroll::no));
         return L("onb.improve.privacy");
     },
     1.5},
};

// The widget that draws the text, whatever kind it is.
QWidget* labelShowing(QWidget& window, const QString& text)
{
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* spaced = dynamic_cast<ui::KeyTextLabel*>(widget);
        const auto* plain = qobject_cast<QLabel*>(widget);
        if ((spaced && spaced->text() == text) || (plain && plain->text() == text))
            return widget;
    }
    return nullptr;
}

TEST(TextLineSpacing, WrappedTextsKeepTheirRoomBetweenLines)
{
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
                QWidget window;
                window.setLayoutDirection(hebrew ? Qt::RightToLeft : Qt::LeftToRight);
                ui::applyAppearance(window, appearance);
                auto* column = new QVBoxLayout(&window);
                const QString text = c.build(*column);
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
                ASSERT_GE(lines.size(), 4) << "the text wraps";
                // Measured on whole rows, the mean distance is within three quarters of a point.
                EXPECT_NEAR(test::linePitch(lines),
                            QFontMetricsF(label->font()).lineSpacing() + c.lineSpacing, 0.75);
            }
        }
    }
}

} // namespace
