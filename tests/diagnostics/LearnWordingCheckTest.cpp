// The learning wording check over the shipped tables and over tables made wrong on purpose.
#include "diagnostics/learning/LearnWordingCheck.h"

#include "core/VirtualTime.h"
#include "services/L.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

const QString kShipped = QStringLiteral(QUILLON_SOURCE_ROOT "/resources/i18n");

// The shipped tables copied to a folder, each changed as the test says.
struct Tables
{
    QTemporaryDir folder;
    explicit Tables(const std::function<void(const QString& name, QString& text)>& change = {})
    {
        for (const QString& name : shippedStringTables()) {
            QFile from(QDir(kShipped).filePath(name));
            from.open(QIODevice::ReadOnly);
            QString text = QString::fromUtf8(from.readAll());
            if (change)
                change(name, text);
            QFile to(folder.filePath(name));
            to.open(QIODevice::WriteOnly);
            to.write(text.toUtf8());
        }
    }
};

} // namespace

TEST(LearnWordingCheck, TheShippedTablesAndTheLearnerPass)
{
    VirtualTime time;
    LocalisationHooks english;
    english.preferredLanguages = QStringList{QStringLiteral("en")};
    EXPECT_EQ(runLearnWordingCheck(kShipped), 0);
}

TEST(LearnWordingCheck, WhatATableGetsWrong)
{
    struct Case
    {
        const char* name;
        QString from;
        QString to;
        QString problem;
    } cases[] = {
        {"an unnumbered placeholder", "\"learn.askFix\": \"", "\"learn.askFix\": \"%@ ",
         "en.json learn.askFix"},
        {"the quote holds two placeholders", "\"capture.quote\": \"", "\"capture.quote\": \"%@",
         "en.json capture.quote"},
        {"a retired key", "\"learn.add\":", "\"learn.remember\": \"x\",\n  \"learn.add\":",
         "en.json learn.remember 不用了"},
        {"not JSON", "{", "[", "en.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tables tables([&](const QString& name, QString& text) {
            if (name == u"en.json")
                text.replace(text.indexOf(c.from), c.from.size(), c.to);
        });
        const StringTablesReport report = checkStringTables(tables.folder.path());
        EXPECT_EQ(report.problems, QStringList{c.problem});
        EXPECT_FALSE(report.ok());
    }
    const Tables good;
    EXPECT_TRUE(checkStringTables(good.folder.path()).ok());
    QFile::remove(good.folder.filePath("zh-Hans.json"));
    EXPECT_EQ(checkStringTables(good.folder.path()).problems, QStringList{"zh-Hans.json"});
}

TEST(LearnWordingCheck, TheSimplifiedChineseCaseStandsInItsPlaceOnlyInChinese)
{
    const QString chineseOnly = QStringLiteral("中文：如实说（只是加进词表，不是替换规则）");
    struct Case
    {
        const char* language;
        int line; // 0: not printed
    };
    // The tables' line, then the naming rules: the eighth of them.
    for (const Case& each : {Case{"zh-Hans", 9}, Case{"en", 0}}) {
        SCOPED_TRACE(each.language);
        VirtualTime time;
        LocalisationHooks language;
        language.preferredLanguages = QStringList{QString::fromLatin1(each.language)};
        ::testing::internal::CaptureStdout();
        const int status = runLearnWordingCheck(kShipped);
        const QStringList lines = QString::fromStdString(::testing::internal::GetCapturedStdout())
                                      .split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(status, 0) << lines.join('\n').toStdString();
        const qsizetype at =
            lines.indexOf(QStringLiteral("✓ ") + chineseOnly); // -1 when it is not there
        EXPECT_EQ(at + 1, each.line) << lines.join('\n').toStdString();
    }
}
