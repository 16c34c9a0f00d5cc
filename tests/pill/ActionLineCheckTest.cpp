#include "diagnostics/pointing/ActionLineCheck.h"

#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

struct CheckRun
{
    int status = 0;
    std::string output;
};

CheckRun runCheck(const QString& folder)
{
    auto pill = pill::PillController::make();
    ::testing::internal::CaptureStdout();
    const int status = runActionLineCheck(*pill, folder);
    return {status, ::testing::internal::GetCapturedStdout()};
}

QString shippedTables()
{
    return QStringLiteral(QUILLON_SOURCE_ROOT "/resources/i18n");
}

// The shipped tables pass every case in both main languages, and each prints its own exact
// pointing line.
TEST(ActionLineCheck, ShippedTablesPassInBothMainLanguages)
{
    const struct
    {
        QString language;
        std::string exactLine;
    } cases[] = {{QStringLiteral("zh-Hans"), "✓ 中文：指着"},
                 {QStringLiteral("en"), "✓ 英文：Pointing at"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        LocalisationHooks localisation;
        localisation.preferredLanguages = QStringList{c.language};
        platform::ScopedSettings settings(std::make_shared<platform::MemoryDefaults>());
        const CheckRun run = runCheck(shippedTables());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.exactLine), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("✗"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("全部通过"), std::string::npos) << run.output;
    }
}

// A table whose screenshot wording would not read back is named in the first case's entries;
// the run fails with the count of failed cases.
TEST(ActionLineCheck, BadScreenshotWordingIsReported)
{
    const struct
    {
        const char* shot;
        bool passes;
    } cases[] = {
        {"截图：%@", true},
        {"screenshot: %@", true},
        {"截图 %@", false},          // only a blank before the placeholder
        {"%@", false},               // the placeholder alone
        {"shot: %@ %@", false},      // two placeholders
        {"scr(een)shot: %@", false}, // a bracket in the word
        // The word keeps its colon and the blank after it: 31 characters, then 30.
        {"abcdefghijabcdefghijabcdefghi: %@", false},
        {"abcdefghijabcdefghijabcdefgh: %@", true},
        {"abcdefghijabcdefghijabcdefghij：%@", false},
        {"abcdefghijabcdefghijabcdefghi：%@", true},
    };
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{QStringLiteral("en")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        platform::ScopedSettings settings(std::make_shared<platform::MemoryDefaults>());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // Every shipped table but the last, whose place the table under test takes.
        QStringList names = QDir(shippedTables()).entryList({QStringLiteral("*.json")}, QDir::Files);
        names.removeLast();
        for (const QString& name : names)
            QFile::copy(shippedTables() + u'/' + name, folder.filePath(name));
        const QString table = QStringLiteral(R"({"act.shot": "%1", "act.point": "Pointing at %@",
            "act.pointPlain": "Pointing here"})")
                                  .arg(QString::fromUtf8(c.shot));
        ASSERT_TRUE(writeAtomically(folder.filePath("xx.json"), table.toUtf8()));
        const CheckRun run = runCheck(folder.path());
        const bool named = run.output.find("\"xx.json act.shot\"") != std::string::npos;
        EXPECT_EQ(named, !c.passes) << run.output;
        EXPECT_EQ(run.status, c.passes ? 0 : 1) << run.output;
        if (!c.passes) {
            EXPECT_NE(run.output.find("1 项没通过"), std::string::npos) << run.output;
        }
    }
}

// Too few tables, an unreadable table or one missing a key fail the first case.
TEST(ActionLineCheck, MissingOrBrokenTablesFail)
{
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{QStringLiteral("en")};
    platform::ScopedSettings settings(std::make_shared<platform::MemoryDefaults>());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeAtomically(folder.filePath("en.json"), "{\"act.shot\": 3}"));
    ASSERT_TRUE(writeAtomically(folder.filePath("zh-Hans.json"), "{\"act.shot\": \"截图：%@\"}"));
    const CheckRun run = runCheck(folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("[\"en.json\", \"zh-Hans.json\"]"), std::string::npos) << run.output;

    const CheckRun none = runCheck(folder.filePath("absent"));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("✗ " + std::to_string(kShippedLanguageTables) + " 种语言"),
              std::string::npos)
        << none.output;
}

} // namespace
} // namespace quillon::diagnostics
