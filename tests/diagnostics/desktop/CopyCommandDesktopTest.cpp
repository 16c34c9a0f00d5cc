// "--copy" and "--paste-test" on the real headless desktop: another process (the program) puts a
// fixture session's result on the X11 clipboard and posts the paste keystroke through XTest; the
// text lands at the caret of this process's focused Qt field.
#include "tests/support/UserEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Starts the program's copy and paste switches in a second process while this one owns the field
// that receives the text. SetUp writes the session and focuses the field, start launches the
// program, and the tests then poll for the text or for the program's end. The field and the fake
// screen saver can react only while this process handles events, so those polls go through QTest's
// waits rather than blocking on the child process.
constexpr int kLandingDeadlineMs = 15000;

class CopyCommandDesktopTest : public ::testing::Test
{
protected:
    QTemporaryDir m_home;
    QTemporaryDir m_session;
    QLineEdit m_field;
    // A member rather than a local, so that TearDown can end the program even after a failed
    // assertion has left the test early.
    QProcess m_quillon;

    void SetUp() override
    {
        QFile file(m_session.filePath("session.md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Pasted from the session.\n");
        // Closing flushes the text to disk before the program is started on the session.
        file.close();
        // Position 7 follows "before" and one space, so a paste there gives "before ", the text,
        // then " after". The newline ending the session file is not part of the expected result.
        m_field.setText("before  after");
        m_field.show();
        m_field.activateWindow();
        m_field.setFocus();
        // The paste keystroke goes to whichever window has the focus, so the program must not
        // start before this one is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_field, kLandingDeadlineMs));
        m_field.setCursorPosition(7); // between the two spaces
    }

    void TearDown() override
    {
        m_quillon.kill();
        m_quillon.waitForFinished();
    }

    void start(const QStringList& arguments)
    {
        QProcessEnvironment environment = quillon::testing::userEnvironment(m_home.path());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        m_quillon.setProcessEnvironment(environment);
        m_quillon.start(QUILLON_EXECUTABLE, arguments);
        // Once the start is confirmed, a later NotRunning state means that the program ended, not
        // that it never ran.
        ASSERT_TRUE(m_quillon.waitForStarted());
    }

    bool waitForText(const QString& expected)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kLandingDeadlineMs) {
            // Handles events for 50 ms, during which the pasted keystroke can reach the field; a
            // plain sleep would keep the text from changing.
            QTest::qWait(50);
            if (m_field.text() == expected)
                return true;
        }
        return false;
    }
};

TEST_F(CopyCommandDesktopTest, CopyThenTheKeystrokeLandsTheTextAtTheCaret)
{
    start({"--copy", m_session.path(), "--press", "1.5"});
    ASSERT_TRUE(waitForText("before Pasted from the session. after"))
        << m_field.text().toStdString();
    // The result is ignored because the output may already have arrived; what counts is what the
    // next line reads.
    m_quillon.waitForReadyRead(1000);
    EXPECT_TRUE(m_quillon.readAllStandardOutput().startsWith("已复制：[\"text/plain\"]"));
}

TEST_F(CopyCommandDesktopTest, PasteTestPastesIntoTheFrontApplication)
{
    start({"--paste-test", m_session.path(), "1.0"});
    EXPECT_TRUE(waitForText("before Pasted from the session. after"))
        << m_field.text().toStdString();
}

// A screen saver on the session bus that says it is active, as a locker says while it locks.
class ActiveScreenSaver : public QDBusVirtualObject
{
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Only the member name is compared. Returning false tells Qt D-Bus that the call was not
        // handled here.
        if (message.member() != u"GetActive")
            return false;
        connection.send(message.createReply(QVariant(true)));
        return true;
    }
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.ScreenSaver\"><method "
                              "name=\"GetActive\"><arg type=\"b\" "
                              "direction=\"out\"/></method></interface>");
    }
};

TEST_F(CopyCommandDesktopTest, PasteTestRefusesWhileTheScreenIsLocked)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ActiveScreenSaver saver;
    // The object is registered before the service name, so a client that finds the name also finds
    // an object that answers.
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    start({"--paste-test", m_session.path(), "0.5"});
    QElapsedTimer timer;
    timer.start();
    while (m_quillon.state() != QProcess::NotRunning && timer.elapsed() < kLandingDeadlineMs)
        QTest::qWait(50);
    // The name and object are withdrawn before the assertions, since a fatal one returns at once
    // and would leave the session bus reporting a locked screen to later tests.
    bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    ASSERT_EQ(m_quillon.state(), QProcess::NotRunning);
    EXPECT_EQ(m_quillon.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(m_quillon.readAllStandardOutput()),
              QStringLiteral("屏幕锁着，不粘贴\n"));
    EXPECT_EQ(m_field.text(), "before  after") << "nothing pasted";
}

TEST_F(CopyCommandDesktopTest, CopyEndsWhenAnotherClientTakesTheClipboard)
{
    // Without --press the program only offers the text, and it keeps running as the clipboard's
    // owner.
    start({"--copy", m_session.path()});
    // The program holds the clipboard before the other client comes: taken first, it would be
    // the program that took it over.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QApplication::clipboard()->text() == "Pasted from the session."; },
        kLandingDeadlineMs))
        << "the program did not take the clipboard";
    EXPECT_EQ(m_quillon.state(), QProcess::Running);
    QProcess xclip;
    // -quiet keeps xclip in the foreground, so this QProcess stays attached to the clipboard's
    // owner; -loops 1 lets it serve one request before it exits.
    xclip.start("xclip", {"-selection", "clipboard", "-i", "-loops", "1", "-quiet"});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write("theirs");
    // xclip reads its input to the end before it takes the clipboard, so without this the program
    // would not lose it.
    xclip.closeWriteChannel();
    // This process keeps serving its own events while it waits.
    QElapsedTimer timer;
    timer.start();
    while (m_quillon.state() != QProcess::NotRunning && timer.elapsed() < kLandingDeadlineMs)
        QTest::qWait(50);
    EXPECT_EQ(m_quillon.state(), QProcess::NotRunning);
    EXPECT_EQ(m_quillon.exitCode(), 0);
    // If nobody has asked for the text, xclip is still waiting to serve its one request.
    xclip.kill();
    xclip.waitForFinished();
}

} // namespace
