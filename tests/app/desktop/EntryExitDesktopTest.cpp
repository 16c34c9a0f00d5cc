// The program ends cleanly after it used the real microphone: its services go in order and the
// sound libraries' own teardown, which races its server thread, never runs.
#include "tests/support/UserEnvironment.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each run records from the PulseAudio microphone; the libraries' teardown aborted now and then.
constexpr int kRuns = 3;
constexpr int kRunLimitMs = 60'000;

TEST(EntryExitDesktop, EndsCleanlyAfterTheMicrophoneRecorded)
{
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        QTemporaryDir home;
        QProcess quillon;
        quillon.setProcessEnvironment(quillon::testing::userEnvironment(home.path()));
        quillon.start(QUILLON_EXECUTABLE, {"--audio-start-check", "1"});
        ASSERT_TRUE(quillon.waitForFinished(kRunLimitMs));
        const QString output = QString::fromUtf8(quillon.readAllStandardOutput());
        const QString errors = QString::fromUtf8(quillon.readAllStandardError());
        EXPECT_EQ(quillon.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(quillon.exitCode(), 0) << errors.toStdString();
        // The microphone was open and delivered sound in every series of the check.
        const QRegularExpression heard(QStringLiteral("第一段声音 \\[\\d+\\] ms"));
        EXPECT_EQ(output.count(heard), 4) << output.toStdString();
        EXPECT_FALSE(errors.contains("Assertion")) << errors.toStdString();
    }
}

} // namespace
