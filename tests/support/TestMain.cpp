// Runs the GoogleTest suites of one test executable inside a Qt application object, so code that
// posts to the main executor or reads QCoreApplication facts behaves as in the program.
#include "core/GeneralPool.h"
#include "tests/support/OverrideLeakCheck.h"
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>

#ifdef QUILLON_TEST_GUI
#include "core/ProcessExit.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

int runTests(int argc, char** argv)
{
    const quillon::testing::TestIsolation isolation;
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
    // The program's services own the general pool; a test that builds none shares this one.
    quillon::ScopedGeneralPool pool;
    ::testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest's listener list.
    auto* leakCheck = new quillon::testing::OverrideLeakCheck;
    ::testing::UnitTest::GetInstance()->listeners().Append(leakCheck);
    const int status = RUN_ALL_TESTS();
    return leakCheck->leaked() ? 1 : status;
}

} // namespace

int main(int argc, char** argv)
{
    const int status = runTests(argc, argv);
#ifdef QUILLON_TEST_GUI
    // Ends as the program does: the desktop tests reach Qt Multimedia on a real sound server,
    // whose static PulseAudio engine must not be torn down (see app/main.cpp).
    quillon::exitWithoutStaticTeardown(status);
#else
    return status;
#endif
}
