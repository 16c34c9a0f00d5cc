// "--copy" and "--paste-test" on the real headless desktop: another process (the program) puts a
// fixture session's result on the X11 clipboard and posts the paste keystroke through XTest; the
// text lands at the caret of this process's focused Qt field.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kLandingDeadlineMs = 15000;

class CopyCommandDesktopTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    QTemporaryDir session;
    QLineEdit field;
    QProcess quillon;

    void SetUp() override
    {
        QFile file(session.filePath("session.md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Pasted from the session.\n");
        file.close();
        field.setText("before  after");
        field.show();
        field.activateWindow();
        field.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&field, 5000));
        field.setCursorPosition(7); // between the two spaces
    }

    void TearDown() override
    {
        quillon.kill();
        quillon.waitForFinished();
    }

    void start(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.remove("XDG_CONFIG_HOME");
        environment.remove("XDG_DATA_HOME");
        environment.remove("QUILLON_PLATFORM");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        quillon.setProcessEnvironment(environment);
        quillon.start(QUILLON_EXECUTABLE, arguments);
        ASSERT_TRUE(quillon.waitForStarted());
    }

    bool waitForText(const QString& expected)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kLandingDeadlineMs) {
            QTest::qWait(50);
            if (field.text() == expected)
                return true;
        }
        return false;
    }
};

TEST_F(CopyCommandDesktopTest, CopyThenTheKeystrokeLandsTheTextAtTheCaret)
{
    start({"--copy", session.path(), "--press", "1.5"});
    ASSERT_TRUE(waitForText("before Pasted from the session. after")) << field.text().toStdString();
    quillon.waitForReadyRead(1000);
    EXPECT_TRUE(quillon.readAllStandardOutput().startsWith("已复制：[\"text/plain\"]"));
}

TEST_F(CopyCommandDesktopTest, PasteTestPastesIntoTheFrontApplication)
{
    start({"--paste-test", session.path(), "1.0"});
    EXPECT_TRUE(waitForText("before Pasted from the session. after")) << field.text().toStdString();
}

TEST_F(CopyCommandDesktopTest, CopyEndsWhenAnotherClientTakesTheClipboard)
{
    start({"--copy", session.path()});
    QTest::qWait(1500);
    EXPECT_EQ(quillon.state(), QProcess::Running);
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i", "-loops", "1", "-quiet"});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write("theirs");
    xclip.closeWriteChannel();
    // This process keeps serving its own events while it waits.
    QElapsedTimer timer;
    timer.start();
    while (quillon.state() != QProcess::NotRunning && timer.elapsed() < 5000)
        QTest::qWait(50);
    EXPECT_EQ(quillon.state(), QProcess::NotRunning);
    EXPECT_EQ(quillon.exitCode(), 0);
    xclip.kill();
    xclip.waitForFinished();
}

} // namespace
