// The step illustrations: the greetings evenly round their ellipse, the mini pill's bars as the
// clock moves them, and the switch and the dialog following their grants.
#include "onboarding/StepIllustrations.h"

#include "services/L.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

constexpr double pi = std::numbers::pi;

// The names of the Linux application tables: the "[Name]" heads of their groups.
QStringList linuxApplicationNames()
{
    QStringList names;
    const QRegularExpression head(QStringLiteral("^\\[(.+)\\]$"));
    for (const QString& folder : {QStringLiteral("text/lists"), QStringLiteral("paste/lists")}) {
        const QDir lists(QStringLiteral(QUILLON_SOURCE_ROOT "/") + folder);
        for (const QString& name : lists.entryList({QStringLiteral("*.linux.txt")})) {
            QFile file(lists.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
                if (const QRegularExpressionMatch match = head.match(line.trimmed());
                    match.hasMatch())
                    names << match.captured(1);
        }
    }
    return names;
}

// The accessibility picture's list shows applications a Linux desktop has, by the names the
// program's own Linux application tables give them, in every interface language.
TEST(StepIllustrations, TheAccessibilityListNamesLinuxApplications)
{
    const QStringList names = linuxApplicationNames();
    ASSERT_GT(names.size(), 10);
    const QDir tables(QStringLiteral(QUILLON_SOURCE_ROOT "/resources/i18n"));
    const QStringList languages = tables.entryList({QStringLiteral("*.json")});
    ASSERT_EQ(languages.size(), 32);
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        QFile file(tables.filePath(language));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
        for (const char* key : {"onb.visual.scriptEditor", "onb.visual.terminal"}) {
            const QString shown = table.value(QLatin1String(key)).toString();
            EXPECT_TRUE(names.contains(shown)) << key << ": " << shown.toStdString();
        }
    }
}

TEST(StepIllustrations, TheGreetingsCircleTheGlobeFortyFiveDegreesApart)
{
    const QStringList& words = illustration::greetings();
    ASSERT_EQ(words.size(), 8);
    EXPECT_EQ(words.first(), "Hello");
    EXPECT_EQ(words[3], "Hola");
    // At an angle of a whole turn, Hello is 112 points right of the centre and Hola at 3π/4.
    const double turn = 2 * pi / 0.35;
    const QPointF hello = illustration::greetingOffset(0, 8, turn);
    EXPECT_NEAR(hello.x(), 112, 1e-9);
    EXPECT_NEAR(hello.y(), 0, 1e-9);
    const QPointF hola = illustration::greetingOffset(3, 8, turn);
    EXPECT_NEAR(hola.x(), 112 * std::cos(3 * pi / 4), 1e-9);
    EXPECT_NEAR(hola.y(), 92 * std::sin(3 * pi / 4), 1e-9);
}

TEST(StepIllustrations, TheMiniPillsBarsStayBetweenTwoPointFourAndTwelvePoints)
{
    for (double t = 0; t < 3; t += 0.01) {
        for (int i = 0; i <= 10; ++i) {
            EXPECT_GE(illustration::miniPillBar(i, t), 2.4 - 1e-9);
            EXPECT_LE(illustration::miniPillBar(i, t), 12 + 1e-9);
        }
    }
}

TEST(StepIllustrations, TheSwitchAndTheDialogShowTheirGrants)
{
    LocalisationHooks localisation;
    LivePicture::previewTime() = 0.5;
    EXPECT_NE(SwitchVisual(true).grab().toImage(), SwitchVisual(false).grab().toImage());
    EXPECT_NE(DialogVisual(true).grab().toImage(), DialogVisual(false).grab().toImage());
    LivePicture::previewTime().reset();
}

} // namespace
