/*
 * Runs the tone check's cases in process against several desktops, then tests how results are
 * printed and starts the built program with --tone-check. The fixture puts settings, language,
 * temporary root and workspace under the test's control before a run, and a test that needs
 * another desktop lays a second scoped workspace over the fixture's. Each case carries a label, a
 * result and an expected text. Cases are looked up by the start of their label because some labels
 * end in what the run found.
 */
#include "diagnostics/speech/ToneCheck.h"

#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/sim/SimWorkspace.h"
#include "services/L.h"
#include "tests/support/ScriptedDesktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// The check as a diagnostic run sees it: settings in memory, its own temporary root, and a
// scripted desktop, so the application-list cases read the same applications on every machine.
class ToneCheck : public testing::Test
{
protected:
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    LocalisationHooks m_localisation;
    QTemporaryDir m_temp;
    FileHooks m_files;
    platform::sim::SimWorkspace m_workspace;
    // Refers to m_workspace, so it is declared after it: members are destroyed in reverse order,
    // and the scope has to end while the workspace still exists.
    platform::ScopedWorkspace m_scoped{m_workspace};

    void SetUp() override
    {
        // The expected labels hold English application names such as Messages and Mail, so the
        // language can't be left to the machine.
        m_localisation.preferredLanguages = QStringList{"en"};
        m_files.tempRoot = m_temp.path();
        tests::installMacLikeDesktop(m_workspace);
    }

    // Finds a case by the start of its label. The reference points into the list passed in, so
    // with a temporary list the result has to be read within the same statement, as the calls that
    // end in .result do.
    static const ToneCheckOutcome& outcome(const std::vector<ToneCheckOutcome>& outcomes,
                                           const QString& labelStart)
    {
        const auto found = std::find_if(outcomes.begin(), outcomes.end(), [&](const auto& o) {
            return o.label.startsWith(labelStart);
        });
        EXPECT_NE(found, outcomes.end()) << labelStart.toStdString();
        return *found;
    }
};

QString failures(const std::vector<ToneCheckOutcome>& outcomes)
{
    QStringList lines;
    for (const ToneCheckOutcome& o : outcomes) {
        if (!o.passed())
            lines.append(o.label + ": " + o.result + " / " + o.expected);
    }
    return lines.join('\n');
}

} // namespace

TEST_F(ToneCheck, EveryCasePassesAndLeavesNothingBehind)
{
    const std::vector<ToneCheckOutcome> outcomes = runToneCheckCases();
    EXPECT_EQ(outcomes.size(), 112u);
    EXPECT_TRUE(failures(outcomes).isEmpty()) << failures(outcomes).toStdString();
    EXPECT_EQ(outcomes.front().label, "微信 → 个人消息");
    EXPECT_EQ(outcomes.back().label, "随意：大小写不动");
    EXPECT_EQ(outcome(outcomes, "personal：装了").label,
              "personal：装了的按顺序、最多 4 个 → Messages, WhatsApp");
    // Outlook lies in the Trash.
    EXPECT_EQ(outcome(outcomes, "email：装了").label, "email：装了的按顺序、最多 4 个 → Mail");
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty()) << "the tone-check and share folders are removed";
}

TEST_F(ToneCheck, ADesktopWithoutTheCategoriesApplicationsStillPasses)
{
    // An empty workspace lies over the fixture's until the end of the test; the label then ends
    // right after the arrow, with no application named.
    platform::sim::SimWorkspace bare;
    platform::ScopedWorkspace scopedBare{bare};
    const std::vector<ToneCheckOutcome> outcomes = runToneCheckCases();
    EXPECT_TRUE(failures(outcomes).isEmpty()) << failures(outcomes).toStdString();
    EXPECT_EQ(outcome(outcomes, "agent：装了").label, "agent：装了的按顺序、最多 4 个 → ");
}

TEST_F(ToneCheck, ASystemApplicationMissingFromItsListFailsWhereTheDesktopHasOne)
{
    const QString label = "信息、邮件、终端是系统自带的";
    // The scripted desktop had Mail among its applications, so taking it away is what makes this
    // case give false.
    m_workspace.uninstall("com.apple.mail");
    EXPECT_EQ(outcome(runToneCheckCases(), label).result, "false");

    // On Linux the desktop files say what the desktop has.
    const QString folder = m_temp.path() + "/applications";
    QDir().mkpath(folder);
    const auto writeEntry = [&](const QString& id, const QString& categories) {
        QFile file(folder + "/" + id + ".desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the lambda returns, so the entry is on disk before the next run
        // of the cases.
        file.write(("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + id +
                    "\nCategories=" + categories + "\n")
                       .toUtf8());
    };
    platform::DesktopWorkspace linuxDesktop{QStringList{folder}};
    platform::ScopedWorkspace scopedLinux{linuxDesktop};
    EXPECT_EQ(outcome(runToneCheckCases(), label).result, "true") << "no such applications";
    writeEntry("org.example.UnlistedTerminal", "System;TerminalEmulator;");
    EXPECT_EQ(outcome(runToneCheckCases(), label).result, "false")
        << "a terminal that the agent list does not know";
    // The unlisted terminal stays in place: one terminal that the list knows is enough to turn the
    // result back to true.
    writeEntry("org.gnome.Terminal", "GNOME;GTK;System;TerminalEmulator;");
    EXPECT_EQ(outcome(runToneCheckCases(), label).result, "true");
    QFile::remove(folder + "/org.example.UnlistedTerminal.desktop");
    QFile::remove(folder + "/org.gnome.Terminal.desktop");
}

TEST(ToneCheckOutput, AFailureGetsASecondLineAndStatusOne)
{
    testing::internal::CaptureStdout();
    // The fields are label, result and expected text: case b got nil where copy was wanted, which
    // adds the indented second line and makes the status 1.
    const int status = printToneCheck({{"a", "x", "x"}, {"b", "nil", "copy"}});
    std::fflush(stdout);
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()),
              "✓ a\n✗ b\n   得到 nil 要的是 copy\n有失败\n");
    EXPECT_EQ(status, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(printToneCheck({{"a", "true", "true"}}), 0);
    std::fflush(stdout);
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()), "✓ a\n全部通过\n");
}

TEST(ToneCheckCommand, TheProgramPrintsAllPassedAndExitsZero)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--tone-check"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(process.exitCode(), 0) << lines.join('\n').toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "全部通过");
    // 112 cases and the closing verdict; a failed case would print a second line and raise the
    // count.
    EXPECT_EQ(lines.size(), 113);
}

TEST(ToneCheckCommand, TheSimulatedDesktopBringsItsOwnApplications)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUILLON_PLATFORM", "sim");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--tone-check"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    // The case on system applications ran against Messages, Mail and Terminal.
    EXPECT_TRUE(output.contains("personal：装了的按顺序、最多 4 个 → Messages\n"));
    // The newline right after the name proves that no second application follows Mail in the list.
    EXPECT_TRUE(output.contains("email：装了的按顺序、最多 4 个 → Mail\n"));
    EXPECT_TRUE(output.contains("agent：装了的按顺序、最多 4 个 → Terminal\n"));
    EXPECT_TRUE(output.contains("✓ 信息、邮件、终端是系统自带的"));
}
