// Runs the GoogleTest suites of one test executable inside a Qt application object, so code that
// posts to the main executor or reads QCoreApplication facts behaves as in the program.
#include "core/ScopedOverride.h"

#include <gtest/gtest.h>

#ifdef QUILLON_TEST_GUI
#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstdio>

namespace {

// Fails the run when a test leaves a replacement of a process-wide thing in place, so that no
// test's replacement leaks into the next one.
class OverrideLeakCheck : public ::testing::EmptyTestEventListener
{
public:
    bool leaked() const { return m_leaked; }

private:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_atStart = quillon::overridesInPlace();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (quillon::overridesInPlace() == m_atStart)
            return;
        std::fprintf(stderr, "%s.%s left a ScopedOverride in place\n", test.test_suite_name(),
                     test.name());
        m_leaked = true;
    }
    int m_atStart = 0;
    bool m_leaked = false;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    TestApplication app(argc, argv);
#ifdef QUILLON_TEST_GUI
    // On the headless desktop the tray host may still be taking its selection when the tests
    // start; every desktop test may rely on it.
    constexpr int kTrayWaitMs = 10'000;
    if (QGuiApplication::platformName() == u"xcb")
        [[maybe_unused]] const bool trayUp = QTest::qWaitFor(
            [] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kTrayWaitMs);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    auto* leakCheck = new OverrideLeakCheck; // owned by GoogleTest's listener list
    ::testing::UnitTest::GetInstance()->listeners().Append(leakCheck);
    const int status = RUN_ALL_TESTS();
    return leakCheck->leaked() ? 1 : status;
}
