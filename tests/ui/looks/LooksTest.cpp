// Every page, sheet, card and preview as a user sees it, in light and dark, at the window's usual
// and smallest size, in each interface language: every text stands out from its background,
// every chart mark from its card, and no text is cut; and each laid out right to left is its
// left-to-right form mirrored. A failing case keeps its images in the
// folder its message names.

#include "core/Calendar.h"
#include "core/IsoDate.h"
#include "core/ScopedOverride.h"
#include "diagnostics/interface/MainPreview.h"
#include "history/History.h"
#include "history/UsageLog.h"
#include "platform/DesktopConnection.h"
#include "platform/linux/DesktopWorkspace.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/MainWindowServices.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/LookKnownFaults.h"
#include "tests/ui/looks/LookLanguages.h"
#include "tests/ui/looks/LookSurfaces.h"
#include "tests/ui/looks/MirrorInspection.h"
#include "ui/looks/InterfaceDirection.h"
#include "ui/looks/Palette.h"
#include "ui/main/MainPage.h"
#include "ui/main/MainView.h"
#include "ui/main/MainWindow.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <chrono>
#include <iostream>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Set once the translated tables have landed: from then on a missing table fails its cases.
constexpr bool kTranslationsRequired = true;

enum class WindowSize { usual, smallest };

QSize pixels(WindowSize size)
{
    return size == WindowSize::smallest
               ? QSize(ui::MainWindow::kMinimumWidth, ui::MainWindow::kMinimumHeight)
               : QSize(ui::MainWindow::kWidth, ui::MainWindow::kHeight);
}

using LookCase = std::tuple<QString, ui::Appearance, WindowSize, QString>;

std::string caseName(const ::testing::TestParamInfo<LookCase>& info)
{
    const auto& [surface, appearance, size, language] = info.param;
    return QStringLiteral("%1_%2_%3_%4")
        .arg(surface, appearance == ui::Appearance::dark ? "dark" : "light",
             size == WindowSize::smallest ? "smallest" : "usual", language)
        .replace(u'-', u'_')
        .toStdString();
}

history::UsageEntry dictation(const char* key, qint64 minutesAgo, const char* app,
                              const char* bundle, bool pasted)
{
    history::UsageEntry entry;
    entry.key = QString::fromLatin1(key);
    entry.date = std::chrono::time_point_cast<WallTime::duration>(std::chrono::system_clock::now() -
                                                                  std::chrono::minutes(minutesAgo));
    entry.words = 600;
    entry.typingSeconds = 900;
    entry.duration = 120;
    entry.shots = 1;
    entry.points = 3;
    entry.app = QString::fromLatin1(app);
    entry.bundleID = QString::fromLatin1(bundle);
    entry.pasted = pasted;
    entry.fillers = 4;
    entry.fixes = 2;
    return entry;
}

// A user's week of dictations: every card of the insights page has something to show.
std::vector<history::UsageEntry> week()
{
    return {dictation("a@1", 5, "Firefox", "firefox.desktop", true),
            dictation("b@1", 60, "Terminal", "org.gnome.Terminal.desktop", true),
            dictation("c@1", 60 * 26, "Text Editor", "org.gnome.TextEditor.desktop", false),
            dictation("d@1", 60 * 50, "Firefox", "firefox.desktop", true)};
}

// What every surface reads: a sandboxed home with a user's week of dictations, the account, the
// desktop and the settings, in an interface language.
class LookScene : public test::SandboxTest
{
protected:
    void setUpScene(const QString& language)
    {
        m_language.emplace(language);
        ASSERT_TRUE(history::writeUsageLog(history::usageLogPath(), week()));
        history::History::Dependencies dependencies;
        dependencies.scanSessions = [](const QString&) { return std::vector<HistoryItem>{}; };
        m_history = std::make_unique<history::History>(dependencies);
        m_historyInPlace.emplace(*m_history);
        m_history->reload();
    }

    // The surface in a window of the size, shown, in the appearance and the language's direction.
    std::unique_ptr<QWidget> shownSurface(const QString& surface, ui::MainNav& nav,
                                          ui::Appearance appearance, WindowSize size)
    {
        auto window = std::make_unique<QWidget>();
        if (m_language->rightToLeft())
            window->setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        std::unique_ptr<QWidget> shown = test::makeSurface(surface, nav);
        if (!shown)
            return nullptr;
        layout->addWidget(shown.release());
        ui::applyAppearance(*window, appearance);
        window->setMinimumSize(0, 0);
        window->resize(pixels(size));
        window->show();
        return window;
    }

    std::optional<test::InterfaceLanguage> m_language;
    quillon::testing::ReducedMotion m_reducedMotion;
    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    test::MainWindowServices m_services;
    std::unique_ptr<history::History> m_history;
    std::optional<ScopedOverride<history::History>> m_historyInPlace;
};

class Looks : public LookScene, public ::testing::WithParamInterface<LookCase>
{
protected:
    void SetUp() override
    {
        const auto& [surface, appearance, size, language] = GetParam();
        if (size == WindowSize::smallest && test::hasFixedSize(surface))
            GTEST_SKIP() << "a window of one size: its usual case checks it";
        if (const std::optional<QString> table = test::tableFile(language);
            table && !QFileInfo::exists(*table)) {
            if (kTranslationsRequired)
                FAIL() << "no table " << table->toStdString();
            GTEST_SKIP() << "no table " << table->toStdString() << " yet";
        }
        setUpScene(language);
    }
};

TEST_P(Looks, EveryTextAndMarkStandsOutAndNoTextIsCut)
{
    const auto& [surface, appearance, size, language] = GetParam();
    ui::MainNav nav;
    const std::unique_ptr<QWidget> shown = shownSurface(surface, nav, appearance, size);
    ASSERT_TRUE(shown);
    QWidget& window = *shown;

    const test::LookRender render = test::renderLook(window);
    std::vector<test::Finding> findings = test::textFindings(window, render, m_language->texts());
    for (test::Finding& finding : test::graphicFindings(window, render.image))
        findings.push_back(std::move(finding));
    std::erase_if(findings, [&](const test::Finding& finding) {
        const std::optional<QString> why = test::knownFault(surface, language, finding.what);
        if (why)
            std::cout << "known: " << finding.what.toStdString() << ": " << why->toStdString()
                      << '\n';
        return why.has_value();
    });
    if (findings.empty())
        return;
    const QString name =
        QString::fromStdString(caseName(::testing::TestParamInfo<LookCase>(GetParam(), 0)));
    test::failWithFindings(name, render, findings);
}

INSTANTIATE_TEST_SUITE_P(
    Everywhere, Looks,
    ::testing::Combine(::testing::ValuesIn(test::lookSurfaces()),
                       ::testing::Values(ui::Appearance::light, ui::Appearance::dark),
                       ::testing::Values(WindowSize::usual, WindowSize::smallest),
                       ::testing::ValuesIn(test::lookLanguages())),
    caseName);

} // namespace

namespace {

// Every page and sheet laid out right to left, with the English texts so that each box keeps its
// English size, is its English form mirrored: each widget at the mirror image of its place, each
// line of text and each painted mark at the mirror image of theirs.
// The desktop's workspace with no default browser: its name comes from a program at no set time,
// and the browser's icon arriving for one form and not yet for the other would differ.
class NoDefaultBrowserWorkspace : public platform::DesktopWorkspace
{
public:
    void findDefaultBrowser(BrowserAnswer done) const override { done(std::nullopt); }
};

class MirroredLooks : public LookScene, public ::testing::WithParamInterface<QString>
{
protected:
    NoDefaultBrowserWorkspace m_workspace;
    platform::ScopedWorkspace m_useWorkspace{m_workspace};

    void SetUp() override { setUpScene(QStringLiteral("en")); }

    // The surface's geometry in the language now in place, in its direction.
    test::WindowGeometry geometry(test::LookRender& render)
    {
        ui::MainNav nav;
        const std::unique_ptr<QWidget> shown =
            shownSurface(GetParam(), nav, ui::Appearance::light, WindowSize::usual);
        if (!shown)
            return {};
        test::settleShownWidgets(*shown);
        render = test::renderLook(*shown);
        return test::geometryOf(*shown, render);
    }

    // The application's direction, as the program sets it for its language, for the case.
    struct ApplicationDirection
    {
        explicit ApplicationDirection(const QString& language)
        {
            ui::applyInterfaceDirection(language);
        }
        ~ApplicationDirection() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    };
};

TEST_P(MirroredLooks, EveryPageInHebrewIsItsEnglishFormMirrored)
{
    test::LookRender english;
    const test::WindowGeometry original = geometry(english);
    ASSERT_FALSE(original.widgets.empty());
    m_language.reset();
    m_language.emplace(test::kMirroredEnglish);
    ASSERT_TRUE(m_language->rightToLeft());
    const ApplicationDirection direction(currentUILanguage());
    test::LookRender hebrew;
    const test::WindowGeometry mirrored = geometry(hebrew);
    std::vector<test::Finding> findings = test::mirrorFindings(original, mirrored);
    std::erase_if(findings, [&](const test::Finding& finding) {
        const std::optional<QString> why =
            test::knownFault(GetParam(), test::kMirroredEnglish, finding.what);
        if (why)
            std::cout << "known: " << finding.what.toStdString() << ": " << why->toStdString()
                      << '\n';
        return why.has_value();
    });
    if (!findings.empty())
        test::failWithFindings(GetParam() + QStringLiteral("_mirrored"), hebrew, findings);
}

INSTANTIATE_TEST_SUITE_P(Everywhere, MirroredLooks, ::testing::ValuesIn(test::lookSurfaces()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return QString(info.param).replace(u'-', u'_').toStdString();
                         });

class PageCardLooks : public LookScene
{
protected:
    void SetUp() override { setUpScene(QStringLiteral("en")); }
};

// The page's card casts a faint shadow on the window below it, fading away from it. Its 5 % of
// black is seen in the light appearance: on the dark one's near-black it rounds to nothing.
TEST_F(PageCardLooks, TheCardCastsItsShadowDownward)
{
    const ui::Appearance appearance = ui::Appearance::light;
    ui::MainNav nav;
    const std::unique_ptr<QWidget> shown =
        shownSurface(QStringLiteral("about"), nav, appearance, WindowSize::usual);
    ASSERT_TRUE(shown);
    const QImage image = test::renderLook(*shown).image;
    auto* view = shown->findChild<ui::MainView*>();
    ASSERT_NE(view, nullptr);
    // The card: the main view's child under a point in the middle of the page.
    QWidget* card = view->childAt(view->width() * 3 / 4, view->height() / 2);
    while (card && card->parentWidget() != view)
        card = card->parentWidget();
    ASSERT_NE(card, nullptr);
    const QRect onWindow(card->mapTo(shown.get(), QPoint(0, 0)), card->size());
    const QRgb backdrop = ui::palette::kSidebar.resolve(appearance).rgb() & RGB_MASK;
    const int x = onWindow.center().x();
    const auto shade = [&](int y) {
        return qGray(backdrop) - qGray(image.pixel(x, y));
    };
    ASSERT_GT(shown->height() - onWindow.bottom(), 4);
    EXPECT_GT(shade(onWindow.bottom() + 2), 1) << "a shadow just below the card";
    EXPECT_GT(shade(onWindow.bottom() + 2), shade(shown->height() - 1))
        << "fainter at the window's edge";
    EXPECT_GE(shade(shown->height() - 1), 0);
}

} // namespace

namespace {

// The galleries the preview command shows whole in a window of its default size: each fits it.
TEST(Galleries, EachHoldsAtItsPreviewsDefaultSize)
{
    const QSize preview = diagnostics::MainPreviewRequest::kDefaultSize.toSize();
    for (const char* name : {"fields", "icons"}) {
        SCOPED_TRACE(name);
        ui::MainNav nav;
        const std::unique_ptr<QWidget> gallery = test::makeSurface(QString::fromLatin1(name), nav);
        ASSERT_TRUE(gallery);
        const QSize wanted = gallery->sizeHint().expandedTo(gallery->minimumSizeHint());
        EXPECT_LE(wanted.width(), preview.width());
        EXPECT_LE(wanted.height(), preview.height());
    }
}

} // namespace
