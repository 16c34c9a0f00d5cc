// The about tab: its update row's title in every interface language, the update button following
// the updater (inert without a feed, a check with one), and the addresses of the web rows.

#include "ui/settings/AboutPage.h"

#include "core/VirtualTime.h"
#include "services/L.h"
#include "support/SimUpdateEngine.h"
#include "ui/looks/PaletteText.h"
#include "ui/updates/UpdateViews.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

QStringList texts(const QWidget& page)
{
    QStringList shown;
    // PaletteText has no meta-object of its own: findChildren would take any widget for one.
    for (const QWidget* child : page.findChildren<QWidget*>())
        if (const auto* text = dynamic_cast<const PaletteText*>(child))
            shown.append(text->text());
    return shown;
}

TEST(AboutPage, TheUpdateRowIsTitledByTheMenuItemWithoutItsEllipsis)
{
    const struct
    {
        const char* language;
        QString title;
    } cases[] = {
        {"en", QStringLiteral("Check for Updates")},
        {"zh-Hans", QStringLiteral("检查更新")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LocalisationHooks language;
        language.preferredLanguages = QStringList{QString::fromLatin1(c.language)};
        ASSERT_TRUE(L(QStringLiteral("menu.checkForUpdates")).contains(QChar(0x2026)));
        support::Updater updater;
        const AboutPage page(updater, [] {});
        EXPECT_TRUE(texts(page).contains(c.title));
        for (const QString& text : texts(page))
            EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    }
}

TEST(AboutPage, TheHeaderNamesTheProgramAndItsVersion)
{
    LocalisationHooks language;
    language.preferredLanguages = QStringList{QStringLiteral("en")};
    support::Updater updater;
    const AboutPage page(updater, [] {});
    EXPECT_TRUE(texts(page).contains(QStringLiteral("Quillon")));
    EXPECT_EQ(page.versionLine()->text(), QStringLiteral("Version " QUILLON_VERSION));
    EXPECT_TRUE(page.versionLine()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The website row's detail is the host as it is, in no language's words.
    EXPECT_TRUE(texts(page).contains(QStringLiteral(QUILLON_PRODUCT_HOST)));
}

TEST(AboutPage, WithoutAFeedTheUpdateButtonIsInertAndWithOneItChecks)
{
    LocalisationHooks language;
    language.preferredLanguages = QStringList{QStringLiteral("en")};
    VirtualTime time;
    support::Updater updater;
    AboutPage page(updater, [] {});
    EXPECT_FALSE(page.updateButton()->isEnabled());

    auto engine = std::make_unique<support::SimUpdateEngine>();
    const auto log = engine->log();
    updater.start(std::move(engine), [] { return false; });
    time.runPending();
    ASSERT_TRUE(page.updateButton()->isEnabled());
    page.updateButton()->click();
    EXPECT_EQ(log->count(QStringLiteral("check")), 1);
}

TEST(AboutPage, TheWebRowsPointAtTheProductSiteOverHttps)
{
    EXPECT_EQ(productSiteAddress(), QStringLiteral("https://" QUILLON_PRODUCT_HOST));
    EXPECT_EQ(agentGuideAddress(), QStringLiteral("https://" QUILLON_PRODUCT_HOST "/agent.md"));
}

} // namespace
