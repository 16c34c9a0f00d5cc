// A window made in one appearance and then given the other draws every part in the new one's
// colours: each text stands out from what is behind it, each fill and line is the new
// appearance's. Each case builds its part under the light appearance (given to its window, to
// the window it is opened over, by the setting or by the desktop), checks it, switches to dark
// and checks again, then back.

#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "services/SessionFiles.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/dictionary/VocabImportDialog.h"
#include "ui/feedback/FeedbackWindow.h"
#include "ui/looks/Palette.h"
#include "ui/looks/TintPanel.h"
#include "ui/main/HistoryDetail.h"
#include "ui/resultcard/ResultCard.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsControls.h"
#include "vocabulary/VocabularyStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

const ui::Appearance kOrder[] = {ui::Appearance::light, ui::Appearance::dark,
                                 ui::Appearance::light};

const char* nameOf(ui::Appearance appearance)
{
    return appearance == ui::Appearance::dark ? "dark" : "light";
}

QRect placeIn(const QWidget& part, const QWidget& window)
{
    return {part.mapTo(&window, QPoint(0, 0)), part.size()};
}

class AppearanceSwitch : public test::SandboxTest
{
protected:
    ~AppearanceSwitch() override { VocabularyStore::discardAllIsolated(); }

    quillon::testing::ReducedMotion m_reducedMotion;
    ui::Prefs m_prefs;
    ScopedOverride<ui::Prefs> m_usePrefs{m_prefs};
};

QString findingsText(const std::vector<test::Finding>& findings)
{
    QStringList lines;
    for (const test::Finding& finding : findings)
        lines << finding.what;
    return lines.join(u'\n');
}

// The window's ground is the appearance's canvas, and every text stands out from what lies
// behind it.
void expectDrawnIn(const QWidget& window, const test::LookRender& render,
                   ui::Appearance appearance)
{
    const QRgb ground = test::inkOnBackground(render.image, window.rect()).background;
    EXPECT_EQ(QColor(ground).name(), ui::palette::kCanvas.resolve(appearance).name());
    const std::vector<test::Finding> findings = test::textFindings(window, render, {});
    EXPECT_TRUE(findings.empty()) << findingsText(findings).toStdString();
}

// The lines one pixel high that divide a window's parts.
QList<const QWidget*> dividers(const QWidget& window)
{
    QList<const QWidget*> found;
    for (const QWidget* widget : window.findChildren<QWidget*>())
        if (widget->isVisibleTo(&window) && widget->height() == 1 && widget->width() > 1)
            found << widget;
    return found;
}

// The picker's face carries the appearance's ink, and its title stands out from it.
TEST_F(AppearanceSwitch, APickerOnACardIsDrawnInTheWindowsAppearance)
{
    QWidget window;
    ui::applyAppearance(window, ui::Appearance::light);
    auto* layout = new QVBoxLayout(&window);
    auto* card = new ui::TintPanel({.fill = ui::palette::kCard, .radius = 12});
    auto* row = new QHBoxLayout(card);
    auto* picker = new ui::MenuPicker({{QStringLiteral("Automatic (system language)"), 1},
                                       {QStringLiteral("English"), 2}},
                                      1, 200, {});
    row->addWidget(picker, 0, Qt::AlignCenter);
    layout->addWidget(card);
    window.resize(360, 120);
    window.show();
    for (const ui::Appearance appearance : kOrder) {
        SCOPED_TRACE(nameOf(appearance));
        ui::applyAppearance(window, appearance);
        const test::LookRender render = test::renderLook(window);
        const QRect face = placeIn(*picker, window).adjusted(4, 4, -4, -4);
        const test::InkOnBackground title = test::inkOnBackground(render.image, face);
        EXPECT_GE(test::contrast(title.background, ui::palette::kInk.resolve(appearance).rgb()),
                  test::kBodyTextContrast)
            << "face " << QColor(title.background).name().toStdString();
        EXPECT_GE(title.contrast, test::kBodyTextContrast);

        picker->showPopup();
        QWidget& list = *picker->view()->window();
        ASSERT_TRUE(list.isVisible());
        const test::LookRender open = test::renderLook(list);
        const test::InkOnBackground choices = test::inkOnBackground(open.image, list.rect());
        EXPECT_GE(test::contrast(choices.background, ui::palette::kInk.resolve(appearance).rgb()),
                  test::kBodyTextContrast)
            << "open list " << QColor(choices.background).name().toStdString();
        EXPECT_GE(choices.contrast, test::kBodyTextContrast);
        picker->hidePopup();
    }
}

} // namespace

namespace {

// What a sheet is opened with: the window it goes over, the home it reads, the settings observer.
struct Opening
{
    QWidget& owner;
    QString home;
    ui::Prefs& prefs;
};

// A sheet opened over the program's window, as the program opens it.
struct Sheet
{
    const char* name;
    std::function<std::unique_ptr<QWidget>(const Opening&)> open;
};

std::unique_ptr<QWidget> historyDetail(const Opening& opening)
{
    HistoryItem item;
    item.id = QStringLiteral("abcd");
    item.dir = opening.home + QStringLiteral("/abcd");
    item.speech = QStringLiteral("Hello there, this is the dictation.\n");
    item.raw = QStringLiteral("hello there this is the dictation");
    EXPECT_TRUE(QDir().mkpath(item.dir));
    EXPECT_TRUE(writeAtomically(item.dir + u'/' + SessionFiles::kSession, item.speech.toUtf8()));
    return std::make_unique<ui::HistoryDetail>(item, ui::HistoryDetail::Video::hidden,
                                               &opening.owner);
}

const Sheet kSheets[] = {
    {"spoken languages",
     [](const Opening& opening) -> std::unique_ptr<QWidget> {
         return std::make_unique<ui::SpokenLanguagesSheet>(opening.prefs, &opening.owner);
     }},
    {"history detail", historyDetail},
    {"vocabulary import",
     [](const Opening& opening) -> std::unique_ptr<QWidget> {
         return std::make_unique<ui::VocabImportDialog>(
             [](int) {}, std::nullopt, VocabImport::Env{opening.home, false}, &opening.owner);
     }},
};

} // namespace

// A sheet takes the appearance of the window it is opened over, also when that differs from
// the desktop's, and follows it when it changes while the sheet is open: its ground is the
// appearance's canvas, its dividing lines the appearance's line colour, and every text stands
// out from what lies behind it.
TEST_F(AppearanceSwitch, ASheetIsDrawnInTheAppearanceOfTheWindowItIsOpenedOver)
{
    for (const Sheet& sheet : kSheets) {
        SCOPED_TRACE(sheet.name);
        QWidget owner;
        ui::applyAppearance(owner, ui::Appearance::light);
        owner.resize(800, 600);
        owner.show();
        const std::unique_ptr<QWidget> shown = sheet.open({owner, home(), m_prefs});
        shown->show();
        for (const ui::Appearance appearance : kOrder) {
            SCOPED_TRACE(nameOf(appearance));
            ui::applyAppearance(owner, appearance);
            const test::LookRender render = test::renderLook(*shown);
            expectDrawnIn(*shown, render, appearance);
            for (const QWidget* line : dividers(*shown)) {
                const QPoint middle = placeIn(*line, *shown).center();
                EXPECT_EQ(render.image.pixelColor(middle).name(),
                          ui::palette::kLine.resolve(appearance).name())
                    << "the line at " << middle.y();
            }
        }
    }
}

// The feedback window is opened over no other: it takes the appearance setting, and a change of
// the setting while it is open.
TEST_F(AppearanceSwitch, TheFeedbackWindowFollowsTheAppearanceSetting)
{
    const QString key = QStringLiteral("appearance");
    settings().setString(key, QString::fromLatin1(nameOf(ui::Appearance::light)));
    ui::FeedbackWindow& feedback = ui::FeedbackWindow::shared();
    feedback.show();
    ASSERT_NE(feedback.window(), nullptr);
    for (const ui::Appearance appearance : kOrder) {
        SCOPED_TRACE(nameOf(appearance));
        settings().setString(key, QString::fromLatin1(nameOf(appearance)));
        m_prefs.notifyChanged();
        QWidget& window = *feedback.window();
        expectDrawnIn(window, test::renderLook(window), appearance);
    }
    feedback.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The desktop's colours in an appearance for the test's length.
class DesktopColours
{
public:
    DesktopColours() = default;
    ~DesktopColours() { QApplication::setPalette(m_saved); }
    DesktopColours(const DesktopColours&) = delete;
    DesktopColours& operator=(const DesktopColours&) = delete;

    void take(ui::Appearance appearance)
    {
        QWidget model;
        ui::applyAppearance(model, appearance);
        QApplication::setPalette(model.palette());
    }

private:
    const QPalette m_saved = QApplication::palette();
};

} // namespace

// The result card wears the desktop's colours: an open card follows the desktop's change of
// appearance, each of its texts standing out from the card's surface in each. The card's
// secondary texts are drawn at part opacity, so the measure is the large text's.
TEST_F(AppearanceSwitch, AnOpenResultCardFollowsTheDesktopsAppearance)
{
    DesktopColours desktop;
    desktop.take(ui::Appearance::light);
    const QString folder = home() + QStringLiteral("/.quillon/abcd");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString markdown =
        QStringLiteral("Hello there, this is the result.\n\n> Clicked Save (00:12)\n");
    ASSERT_TRUE(writeAtomically(folder + QStringLiteral("/session.md"), markdown.toUtf8()));
    const std::unique_ptr<ui::HostedResultCard> card =
        ui::makeResultCard(markdown, folder, {}, {.interactive = false});
    ASSERT_TRUE(card);
    QWidget& shown = *card->widget();
    shown.show();
    for (const ui::Appearance appearance : kOrder) {
        SCOPED_TRACE(nameOf(appearance));
        desktop.take(appearance);
        const QImage image = test::renderLook(shown).image;
        const QRgb surface = shown.palette().color(QPalette::Window).rgb();
        int measured = 0;
        for (const QLabel* label : shown.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&shown) || label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            const test::InkOnBackground text =
                test::inkAgainst(image, placeIn(*label, shown), surface);
            EXPECT_GE(text.contrast, test::kLargeTextContrast)
                << "ink " << QColor(text.ink).name().toStdString();
            ++measured;
        }
        EXPECT_GE(measured, 3) << "the title, the hint and the action's caption";
    }
}
