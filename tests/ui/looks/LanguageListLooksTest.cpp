// The interface-language picker's open list as a user sees it, in light and dark and in each
// interface language: every language's name stands out from the list and none is cut. A failing
// case keeps its images in the folder its message names.

#include "core/ScopedOverride.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/LookLanguages.h"
#include "ui/looks/Palette.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsControls.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

using ListCase = std::tuple<ui::Appearance, QString>;

// Serves as both the test's name suffix and the failure folder's name. GoogleTest accepts only
// letters, digits and underscores in a suffix, so hyphens are replaced: dark with "pt-BR" gives
// language_list_dark_pt_BR.
std::string caseName(const ::testing::TestParamInfo<ListCase>& info)
{
    const auto& [appearance, language] = info.param;
    return QStringLiteral("language_list_%1_%2")
        .arg(appearance == ui::Appearance::dark ? "dark" : "light", language)
        .replace(u'-', u'_')
        .toStdString();
}

class LanguageListLooks : public test::SandboxTest, public ::testing::WithParamInterface<ListCase>
{
protected:
    void SetUp() override
    {
        const auto& [appearance, language] = GetParam();
        // A language that names no table file passes this check. FAIL returns from SetUp as a
        // fatal failure, so the test body is not run and never dereferences an empty m_language.
        if (const std::optional<QString> table = test::tableFile(language);
            table && !QFileInfo::exists(*table))
            FAIL() << "no table " << table->toStdString();
        m_language.emplace(language);
    }

    std::optional<test::InterfaceLanguage> m_language;
    quillon::testing::ReducedMotion m_reducedMotion;
    ui::Prefs m_prefs;
    // Declared after m_prefs, which it refers to, so it is destroyed first and the override ends
    // while the settings observer still exists.
    ScopedOverride<ui::Prefs> m_usePrefs{m_prefs};
};

TEST_P(LanguageListLooks, EveryNameInTheOpenListStandsOutAndIsWhole)
{
    const auto& [appearance, language] = GetParam();
    QWidget window;
    if (m_language->rightToLeft())
        window.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ui::GeneralPage(m_prefs);
    layout->addWidget(page);
    ui::applyAppearance(window, appearance);
    window.resize(ui::MainWindow::kMinimumWidth, ui::MainWindow::kMinimumHeight);
    window.show();
    // The image is dropped: the call is made for its rounds of event processing, which let the
    // page's fades and posted rebuilds finish before the list opens.
    test::renderLook(window);

    ui::MenuPicker* picker = page->languagePicker();
    picker->showPopup();
    QWidget* list = picker->view()->window();
    ASSERT_NE(list, &window) << "the list opens in a window of its own";
    ASSERT_TRUE(list->isVisible());
    const test::LookRender render = test::renderLook(*list);
    // The interface's own texts tell a shortened name from one written with an ellipsis: a text
    // ending in one is reported unless it is itself in the set, when what precedes the ellipsis
    // begins some text there.
    const std::vector<test::Finding> findings =
        test::textFindings(*list, render, m_language->texts());
    // Closed ahead of the early return, so passing and failing cases both leave no list open; the
    // render already holds the pixels and texts.
    picker->hidePopup();
    if (findings.empty())
        return;
    // The index 0 is arbitrary, since caseName reads only the parameter.
    const QString name =
        QString::fromStdString(caseName(::testing::TestParamInfo<ListCase>(GetParam(), 0)));
    test::failWithFindings(name, render, findings);
}

INSTANTIATE_TEST_SUITE_P(Everywhere, LanguageListLooks,
                         ::testing::Combine(::testing::Values(ui::Appearance::light,
                                                              ui::Appearance::dark),
                                            ::testing::ValuesIn(test::lookLanguages())),
                         caseName);

} // namespace
