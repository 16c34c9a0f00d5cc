// The CLIPBOARD watcher on the headless desktop: each take by another client counts once, this
// process's own writes do not, an owner that dies takes nothing with it that counts, and a
// selection request names the process its requesting window names, else the one the X server
// knows for the window's client.
#include "platform/linux/X11SelectionWatcher.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Xlib last: its macros (None, Bool, Status) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quillon::platform {
namespace {

constexpr int kDeadlineMs = 10'000;

bool onceTrue(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < kDeadlineMs)
        QTest::qWait(20);
    return condition();
}

// Another client that owns the clipboard with a text until it loses it or is killed.
class ForeignOwner
{
public:
    explicit ForeignOwner(const QByteArray& text)
    {
        m_process.start(QStringLiteral("xclip"),
                        {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                         QStringLiteral("-i"), QStringLiteral("-quiet")});
        m_process.write(text);
        m_process.closeWriteChannel();
    }
    ~ForeignOwner()
    {
        m_process.kill();
        m_process.waitForFinished(kDeadlineMs);
    }
    void die()
    {
        m_process.kill();
        m_process.waitForFinished(kDeadlineMs);
    }

private:
    QProcess m_process;
};

class X11SelectionWatcherTest : public ::testing::Test
{
protected:
    std::unique_ptr<X11SelectionWatcher> m_watcher = X11SelectionWatcher::start();

    // Waits until the count moved past `from`; the count it reached.
    qint64 changesPast(qint64 from)
    {
        onceTrue([&] { return m_watcher->foreignChanges() > from; });
        return m_watcher->foreignChanges();
    }
    void writeOwn(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        m_watcher->noteOwnWrite();
    }
};

TEST_F(X11SelectionWatcherTest, EachTakeByAnotherClientCountsOnceAndOwnWritesNotAtAll)
{
    ASSERT_TRUE(m_watcher);
    EXPECT_EQ(m_watcher->foreignChanges(), 0);
    writeOwn("ours");
    EXPECT_EQ(m_watcher->foreignChanges(), 0);

    auto first = std::make_unique<ForeignOwner>("theirs");
    EXPECT_EQ(changesPast(0), 1);
    auto second = std::make_unique<ForeignOwner>("theirs again");
    EXPECT_EQ(changesPast(1), 2) << "the second take, and only it";
    QTest::qWait(200);
    EXPECT_EQ(m_watcher->foreignChanges(), 2);

    writeOwn("ours again");
    EXPECT_TRUE(onceTrue([] { return QGuiApplication::clipboard()->ownsClipboard(); }));
    EXPECT_EQ(m_watcher->foreignChanges(), 2) << "taking it back is this process's own write";
}

TEST_F(X11SelectionWatcherTest, AnOwnerThatDiesIsNoNewContentAndTheNextOwnerStillCounts)
{
    ASSERT_TRUE(m_watcher);
    ForeignOwner dying("short-lived");
    ASSERT_EQ(changesPast(0), 1);
    dying.die();
    QTest::qWait(200);
    EXPECT_EQ(m_watcher->foreignChanges(), 1) << "the owner's death writes nothing";
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "nobody owns it now";

    ForeignOwner next("next");
    EXPECT_EQ(changesPast(1), 2);
}

// A client of the test's own that asks this process for the clipboard from a window of its own.
class Requestor
{
public:
    explicit Requestor(std::optional<qint64> namedPid)
        : m_display(XOpenDisplay(nullptr))
    {
        m_window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        if (namedPid) {
            const unsigned long pid = static_cast<unsigned long>(*namedPid);
            XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False),
                            XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        XConvertSelection(m_display, XInternAtom(m_display, "CLIPBOARD", False),
                          XInternAtom(m_display, "UTF8_STRING", False),
                          XInternAtom(m_display, "QUILLON_PASTE", False), m_window, CurrentTime);
        XFlush(m_display);
    }
    ~Requestor()
    {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    // Whether this process answered the request.
    bool answered()
    {
        XEvent event;
        m_answered =
            m_answered || XCheckTypedWindowEvent(m_display, m_window, SelectionNotify, &event);
        return m_answered;
    }

private:
    Display* m_display;
    Window m_window = 0;
    bool m_answered = false;
};

TEST_F(X11SelectionWatcherTest, ARequestNamesTheRequestorsProcessOnce)
{
    ASSERT_TRUE(m_watcher);
    writeOwn("ours");
    ASSERT_TRUE(onceTrue([] { return QGuiApplication::clipboard()->ownsClipboard(); }));
    EXPECT_EQ(m_watcher->takeRequestorPid(), std::nullopt) << "nothing asked yet";

    struct Case
    {
        const char* label;
        std::optional<qint64> namedPid;
        qint64 expected;
    };
    const Case cases[] = {
        {"a window with _NET_WM_PID", 4242, 4242},
        // The requestor's connection is this process's.
        {"a window without one", std::nullopt, QCoreApplication::applicationPid()},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        Requestor requestor(each.namedPid);
        ASSERT_TRUE(onceTrue([&] { return requestor.answered(); }));
        EXPECT_EQ(m_watcher->takeRequestorPid(), each.expected);
        EXPECT_EQ(m_watcher->takeRequestorPid(), std::nullopt) << "taken by the first call";
    }
}

} // namespace
} // namespace quillon::platform
