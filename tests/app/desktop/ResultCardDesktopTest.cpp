// The result card on the headless desktop: a dictation whose paste cannot land opens the card
// above the pill without taking the keyboard from the window the user is in; clicking a
// paragraph gives the card the keyboard, typing edits it and the edit is saved to "session.md";
// a click outside the card closes it and hands the edit to the learner.

#include "DesktopControllerFixture.h"

#include "app/PillAdapter.h"
#include "core/Files.h"
#include "history/History.h"
#include "platform/Appearance.h"
#include "platform/Displays.h"
#include "services/SessionFiles.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/fixtures/FixtureWindow.h"
#include "ui/resultcard/ResultCardRows.h"
#include "ui/resultcard/ResultCardView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTextEdit>
#include <QThread>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quillon::app::testing {
namespace {

class ResultCardDesktop : public DesktopControllerFixture
{
protected:
    ResultCardDesktop()
    {
        m_ports.pill = m_pillPort;
        m_controller = std::make_shared<DictationController>(m_ports);
    }
    void clickAt(QPoint global)
    {
        XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }
    QString read(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::shared_ptr<pill::PillController> m_pill = pill::PillController::make();
    std::shared_ptr<PillAdapter> m_pillPort =
        std::make_shared<PillAdapter>(m_pill, m_standIns.learner);
    ControllerPorts m_ports = m_standIns.ports();
};

TEST_F(ResultCardDesktop, AnUnpastedResultOpensTheCardWhoseEditIsSaved)
{
    ASSERT_NE(m_display, nullptr);
    // The window the user dictates into keeps the keyboard while the card shows.
    QLineEdit field;
    ASSERT_TRUE(showActiveField(field));

    m_standIns.postProcessing->text = QStringLiteral("The first paragraph.");
    m_standIns.paste->decision.frontPID = kStandInFrontPid + 1; // the focus moved: no paste
    startRecording();
    m_controller->stopRequest();
    run(1);
    const QString session = QDir(onlySession()).filePath(SessionFiles::kSession);
    ASSERT_EQ(read(session), "The first paragraph.\n");

    ResultCardPresenter& presenter = m_pillPort->resultCard();
    ASSERT_NE(presenter.card(), nullptr);
    ui::EditablePanel* panel = presenter.panel();
    ASSERT_TRUE(
        waitUntil([&] { return panel->isVisible() && panel->windowHandle()->isExposed(); }));
    EXPECT_EQ(m_pill->resultCardSession(), onlySession());
    // Some time for a focus change that must not come.
    settle(500);
    EXPECT_TRUE(field.isActiveWindow()) << "the card took the keyboard on showing";
    EXPECT_FALSE(panel->isKey());

    auto& card = *static_cast<ui::ResultCardView*>(presenter.card()->widget());
    const QUuid id = presenter.card()->draft().units().front().id;
    auto* row = dynamic_cast<ui::SpeechRow*>(card.rows()->row(id));
    ASSERT_NE(row, nullptr);
    clickAt(row->mapToGlobal(row->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return row->editor() && panel->isKey(); }))
        << "a click on the paragraph edits it and gives the card the keyboard";
    ASSERT_TRUE(waitUntil([&] { return row->editor()->hasFocus(); }));

    QProcess::execute("xdotool", {"key", "--clearmodifiers", "End"});
    QProcess::execute("xdotool", {"type", "--delay", "20", " Amended"});
    ASSERT_TRUE(waitUntil([&] { return row->editor()->toPlainText().endsWith("Amended"); }))
        << row->editor()->toPlainText().toStdString();
    run(0.4);
    EXPECT_EQ(read(session), "The first paragraph. Amended\n");
    EXPECT_EQ(read(QDir(onlySession()).filePath(SessionFiles::kSessionBeforeFirstEdit)),
              "The first paragraph.\n");

    // A click in another application's window closes the card; one on this program's own
    // windows would not.
    quillon::testing::FixtureWindow other(QStringLiteral("line"));
    ASSERT_TRUE(other.labelCentre) << "the other application did not come up";
    clickAt(other.labelCentre->toPoint());
    ASSERT_TRUE(waitUntil([&] { return presenter.card() == nullptr; }));
    EXPECT_EQ(m_pill->resultCardSession(), std::nullopt);
    EXPECT_EQ(trace().matching("learner.learnFromEdit").size(), 1)
        << "the closed card's edit goes to the learner";
    EXPECT_TRUE(field.text().isEmpty()) << "the typing went to the card, not the editor";
}

using quillon::testing::nearColour;
using quillon::testing::shownScreen;

// The card is the shown dictation's: what the user changes in it is what the history's rows show
// and its search finds, at once.
TEST_F(ResultCardDesktop, AnEditInTheCardShowsInTheHistoryAtOnce)
{
    ASSERT_NE(m_display, nullptr);
    QLineEdit field;
    ASSERT_TRUE(showActiveField(field));
    m_standIns.postProcessing->text = QStringLiteral("The first paragraph.");
    m_standIns.paste->decision.frontPID = kStandInFrontPid + 1; // the focus moved: no paste
    startRecording();
    m_controller->stopRequest();
    run(1);
    history::History& history = history::History::shared();
    const auto listedSpeech = [&]() -> QString {
        for (const HistoryItem& item : history.items())
            if (item.dir == onlySession())
                return item.speech;
        return {};
    };
    history.reload();
    ASSERT_TRUE(waitUntil([&] { return listedSpeech() == u"The first paragraph."; }))
        << "listed: " << listedSpeech().toStdString();

    ResultCardPresenter& presenter = m_pillPort->resultCard();
    ASSERT_NE(presenter.card(), nullptr);
    ui::EditablePanel* panel = presenter.panel();
    ASSERT_TRUE(
        waitUntil([&] { return panel->isVisible() && panel->windowHandle()->isExposed(); }));
    auto& card = *static_cast<ui::ResultCardView*>(presenter.card()->widget());
    const QUuid id = presenter.card()->draft().units().front().id;
    auto* row = dynamic_cast<ui::SpeechRow*>(card.rows()->row(id));
    ASSERT_NE(row, nullptr);
    clickAt(row->mapToGlobal(row->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return row->editor() && row->editor()->hasFocus(); }));
    QProcess::execute("xdotool", {"key", "--clearmodifiers", "End"});
    QProcess::execute("xdotool", {"type", "--delay", "20", " Amended"});
    ASSERT_TRUE(waitUntil([&] { return row->editor()->toPlainText().endsWith("Amended"); }));
    run(0.4);
    EXPECT_TRUE(waitUntil([&] { return listedSpeech() == u"The first paragraph. Amended"; }))
        << "the history still lists: " << listedSpeech().toStdString();
}

// In the desktop's dark scheme the card opens dark, as the program's other windows do.
TEST_F(ResultCardDesktop, OnADarkDesktopTheCardOpensDark)
{
    ASSERT_NE(m_display, nullptr);
    ASSERT_TRUE(quillon::testing::runOutside(
        QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                                      QStringLiteral("color-scheme"), QStringLiteral("prefer-dark")}));
    ASSERT_TRUE(waitUntil([] {
        return platform::appearance().preferredColourScheme() == platform::ColourScheme::dark;
    }));
    QLineEdit field;
    ASSERT_TRUE(showActiveField(field));
    m_standIns.postProcessing->text = QStringLiteral("The first paragraph.");
    m_standIns.paste->decision.frontPID = kStandInFrontPid + 1; // the focus moved: no paste
    startRecording();
    m_controller->stopRequest();
    run(1);
    ResultCardPresenter& presenter = m_pillPort->resultCard();
    ASSERT_NE(presenter.card(), nullptr);
    ui::EditablePanel* panel = presenter.panel();
    ASSERT_TRUE(
        waitUntil([&] { return panel->isVisible() && panel->windowHandle()->isExposed(); }));
    const int margin = ui::ResultCardView::kPadding;
    const QPoint body = panel->geometry().topLeft() +
                        QPoint(margin + ui::ResultCardView::kWidth / 2, margin + 4);
    constexpr int kDarkest = 90;
    QColor seen;
    EXPECT_TRUE(waitUntil([&] {
        const QImage shown = shownScreen();
        seen = shown.isNull() ? QColor() : shown.pixelColor(body);
        return seen.isValid() && seen.lightness() < kDarkest;
    })) << "the card's body is "
        << qPrintable(seen.name());
}

// The desktop's sessions run no compositing manager: the card's clear margin and the soft part of
// its shadow show the window behind it, never black.
TEST_F(ResultCardDesktop, WithoutACompositorTheWindowBehindShowsAroundTheCard)
{
    ASSERT_NE(m_display, nullptr);
    ASSERT_FALSE(platform::displays().composited());
    const QColor behind(40, 160, 90);
    QWidget backdrop;
    // A managed window below the others: the card, a window that stays on top, comes over it.
    backdrop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    backdrop.setAutoFillBackground(true);
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, behind);
    backdrop.setPalette(palette);
    // Short of the whole screen, which a window manager may take for a full-screen window that
    // stays above the others.
    constexpr int kInset = 8;
    backdrop.setGeometry(
        QGuiApplication::primaryScreen()->geometry().adjusted(kInset, kInset, -kInset, -kInset));
    backdrop.show();
    ASSERT_TRUE(waitUntil([&] { return backdrop.windowHandle()->isExposed(); }));

    m_standIns.postProcessing->text = QStringLiteral("The first paragraph.");
    m_standIns.paste->decision.frontPID = kStandInFrontPid + 1; // the focus moved: no paste
    startRecording();
    m_controller->stopRequest();
    run(1);
    ResultCardPresenter& presenter = m_pillPort->resultCard();
    ASSERT_NE(presenter.card(), nullptr);
    ui::EditablePanel* panel = presenter.panel();
    ASSERT_TRUE(
        waitUntil([&] { return panel->isVisible() && panel->windowHandle()->isExposed(); }));
    const QRect frame = panel->geometry();
    const int margin = ui::ResultCardView::kPadding;
    const QPoint corner = frame.topLeft() + QPoint(1, 1);
    const QPoint besideBody(frame.left() + margin / 2, frame.center().y());
    const QPoint body =
        frame.topLeft() + QPoint(margin + ui::ResultCardView::kWidth / 2, margin + 4);

    QImage shown;
    const bool settled = waitUntil([&] {
        shown = shownScreen();
        return !shown.isNull() && nearColour(shown.pixelColor(corner), behind) &&
               nearColour(shown.pixelColor(besideBody), behind) &&
               !nearColour(shown.pixelColor(body), behind);
    });
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(settled) << "corner " << qPrintable(shown.pixelColor(corner).name())
                         << ", beside the body " << qPrintable(shown.pixelColor(besideBody).name())
                         << ", body " << qPrintable(shown.pixelColor(body).name());
    // The click on the card's body reaches the card: its shape holds what it draws.
    EXPECT_TRUE(panel->windowHandle()->mask().contains(body - frame.topLeft()));
}

} // namespace
} // namespace quillon::app::testing
