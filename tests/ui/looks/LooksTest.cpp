// Every page, sheet, card and preview as a user sees it, in light and dark, at the window's usual
// and smallest size, in each interface language: every text stands out from its background,
// every chart mark from its card, and no text is cut. A failing case keeps its images in the
// folder its message names.

#include "account/Account.h"
#include "core/BuiltOnUse.h"
#include "core/Calendar.h"
#include "core/IsoDate.h"
#include "core/ScopedInstance.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "history/UsageLog.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "platform/DesktopConnection.h"
#include "speech/LocalModel.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/LookKnownFaults.h"
#include "tests/ui/looks/LookLanguages.h"
#include "tests/ui/looks/LookSurfaces.h"
#include "ui/looks/Palette.h"
#include "ui/main/MainPage.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/Prefs.h"

#include <QFileInfo>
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

class Looks : public test::SandboxTest, public ::testing::WithParamInterface<LookCase>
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
        m_language.emplace(language);
        ASSERT_TRUE(history::writeUsageLog(history::usageLogPath(), week()));
        history::History::Dependencies dependencies;
        dependencies.scanSessions = [](const QString&) { return std::vector<HistoryItem>{}; };
        m_history = std::make_unique<history::History>(dependencies);
        m_historyInPlace.emplace(*m_history);
        m_history->reload();
    }

    std::optional<test::InterfaceLanguage> m_language;
    quillon::testing::ReducedMotion m_reducedMotion;
    account::Account::Scoped m_account;
    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    ScopedBuiltOnUse<input::HealthMonitor> m_healthMonitor;
    ScopedBuiltOnUse<input::MicDevices> m_microphones;
    // The model's download the transcription tab follows.
    ScopedInstance<LocalModel> m_localModel;
    ui::Prefs m_prefs;
    ScopedOverride<ui::Prefs> m_usePrefs{m_prefs};
    std::unique_ptr<history::History> m_history;
    std::optional<ScopedOverride<history::History>> m_historyInPlace;
};

TEST_P(Looks, EveryTextAndMarkStandsOutAndNoTextIsCut)
{
    const auto& [surface, appearance, size, language] = GetParam();
    ui::MainNav nav;
    QWidget window;
    if (m_language->rightToLeft())
        window.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    std::unique_ptr<QWidget> shown = test::makeSurface(surface, nav);
    ASSERT_TRUE(shown);
    layout->addWidget(shown.release());
    ui::applyAppearance(window, appearance);
    window.setMinimumSize(0, 0);
    window.resize(pixels(size));
    window.show();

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
