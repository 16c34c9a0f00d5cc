/*
 * Answers questions about the main window's pages from one constant table and holds the current
 * page. The lookups by page index that table, while the settings tabs are a separate list that
 * depends on the account feature. Navigation goes through the setter, which stores the page before
 * it signals, so listeners can read the new state.
 */
#include "ui/main/MainPage.h"

#include "services/FeatureSwitches.h"
#include "services/L.h"

#include <algorithm>

namespace quillon::ui {

namespace {

struct PageEntry
{
    MainPage page;
    const char* raw;
    Icon icon;
};

// The recording page shows the shortcuts icon: the page is where the talk keys are set.
constexpr std::array<PageEntry, kMainPageCount> kPages{{
    {MainPage::home, "home", Icon::home},
    {MainPage::insights, "insights", Icon::insights},
    {MainPage::style, "style", Icon::style},
    {MainPage::dictionary, "dictionary", Icon::dictionary},
    {MainPage::account, "account", Icon::account},
    {MainPage::general, "general", Icon::general},
    {MainPage::recording, "recording", Icon::shortcuts},
    {MainPage::transcription, "transcription", Icon::transcription},
    {MainPage::pointer, "pointer", Icon::pointer},
    {MainPage::permissions, "permissions", Icon::permissions},
    {MainPage::privacy, "privacy", Icon::privacy},
    {MainPage::about, "about", Icon::about},
}};

// The enum value is the index, so kPages must keep the order of MainPage: recording is 6 and reads
// kPages[6]. A page added to the enum needs its row at the same position and a higher
// kMainPageCount.
const PageEntry& entry(MainPage page)
{
    return kPages[std::size_t(page)];
}

} // namespace

const std::array<MainPage, kMainPageCount>& allMainPages()
{
    static const std::array<MainPage, kMainPageCount> pages = [] {
        std::array<MainPage, kMainPageCount> all{};
        std::transform(kPages.begin(), kPages.end(), all.begin(),
                       [](const PageEntry& page) { return page.page; });
        return all;
    }();
    return pages;
}

QString rawValue(MainPage page)
{
    return QString::fromLatin1(entry(page).raw);
}

std::optional<MainPage> mainPageFromRawValue(const QString& raw)
{
    for (const PageEntry& page : kPages)
        if (raw == QLatin1String(page.raw))
            return page.page;
    return std::nullopt;
}

Icon icon(MainPage page)
{
    return entry(page).icon;
}

QString title(MainPage page)
{
    return L(QStringLiteral("main.page.") + rawValue(page));
}

std::vector<MainPage> settingsTabs()
{
    std::vector<MainPage> tabs;
    if (featureAccountEnabled())
        tabs.push_back(MainPage::account);
    tabs.insert(tabs.end(),
                {MainPage::general, MainPage::recording, MainPage::transcription, MainPage::pointer,
                 MainPage::permissions, MainPage::privacy, MainPage::about});
    return tabs;
}

// The answer follows the account feature: account counts as a settings tab only while
// settingsTabs() lists it.
bool isSettingsTab(MainPage page)
{
    const std::vector<MainPage> tabs = settingsTabs();
    return std::find(tabs.begin(), tabs.end(), page) != tabs.end();
}

MainNav::MainNav(QObject* parent)
    : QObject(parent)
{
}

// The signal goes out even when the page is the one already shown, so listeners that care must
// compare for themselves. A page outside the settings leaves the remembered tab alone: general,
// then home, still remembers general.
void MainNav::setPage(MainPage page)
{
    m_page = page;
    if (isSettingsTab(page))
        m_lastSettings = page;
    emit pageChanged(page);
}

} // namespace quillon::ui
