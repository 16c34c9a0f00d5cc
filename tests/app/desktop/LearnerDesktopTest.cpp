// The correction learner on the real (headless) desktop: a sentence pasted into a Qt or GTK 3
// application's field through the X11 clipboard, then corrected there by keys typed with
// xdotool. The learner reads the field over AT-SPI and hears the keys through XInput2; the
// corrected word enters the vocabulary, the pill announces it, and a click on the notice's undo
// takes it back.
#include "PillOnDesktop.h"
#include "accessibility/AX.h"
#include "app/LearnerAdapter.h"
#include "app/PillAdapter.h"
#include "app/scene/StandIns.h"
#include "core/Json.h"
#include "learning/CorrectionRecord.h"
#include "pill/PillWindow.h"
#include "platform/DesktopConnection.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/fixtures/FixtureWindow.h"
#include "tests/vocabulary/VocabularyFixture.h"
#include "vocabulary/Vocabulary.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

using quillon::testing::FixtureWindow;
using quillon::testing::kDeadlineMs;
using quillon::testing::waitUntil;

const QString kSpoken = QStringLiteral("please ask JRM today");

// xdotool runs while this process serves its event loop: the fixture asks it for the clipboard.
void keys(const QStringList& arguments)
{
    ASSERT_TRUE(quillon::testing::runOutside("xdotool", arguments));
}

// The fixture's focused field as AT-SPI reads it.
std::optional<QString> focusedValueOf(const FixtureWindow& fixture)
{
    const auto focused = AX::systemFocusedElement();
    if (!focused || AX::pidOf(*focused) != fixture.pid())
        return std::nullopt;
    return AX::stringAttribute(*focused, "AXValue");
}

class LearnerDesktop : public ::testing::Test
{
protected:
    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    quillon::testing::InstalledVocabulary m_vocabulary;
    QTemporaryDir& m_root = m_vocabulary.folder;
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    platform::ScopedSettings m_scopedSettings{m_vocabulary.settings};
    std::shared_ptr<VocabularyStore>& m_store = m_vocabulary.store;
    platform::AtspiAccessibility m_atspi;
    platform::ScopedAccessibility m_scopedAccessibility{m_atspi};
    StandInSet m_standIns;
    testing::PillOnDesktop m_onDesktop{m_standIns.learner};
    std::shared_ptr<pill::PillController>& m_pill = m_onDesktop.pill;
    std::unique_ptr<pill::PillWindow>& m_window = m_onDesktop.window;
    LearnerAdapter m_learner{m_onDesktop.port};

    // Pastes the spoken sentence over the field's selection and watches it, then corrects the
    // misheard name by keys: six keys back to its end, three deletions, the name typed.
    void pasteAndCorrect(const FixtureWindow& fixture, const std::optional<QString>& folder)
    {
        ASSERT_TRUE(fixture.labelCentre) << "the fixture window did not come up";
        ASSERT_TRUE(waitUntil([&] {
            const auto front = platform::workspace().frontApplication();
            return front && front->pid == fixture.pid();
        })) << "the fixture never came to the front";
        QGuiApplication::clipboard()->setText(kSpoken);
        keys({"key", "ctrl+v"});
        ASSERT_TRUE(waitUntil([&] { return focusedValueOf(fixture) == "a😀" + kSpoken + "界c"; }))
            << "the paste did not arrive";
        m_learner.startWatching(kSpoken, folder.value_or(QString()));
        ASSERT_TRUE(waitUntil([&] { return m_learner.isTracking(); }))
            << "the watch did not find the paste";
        keys({"key", "--delay", "30", "Left", "Left", "Left", "Left", "Left", "Left", "BackSpace",
              "BackSpace", "BackSpace"});
        keys({"type", "--delay", "30", "GLM"});
    }
};

TEST_F(LearnerDesktop, AWordCorrectedAfterThePasteIsLearnedAnnouncedAndUndoneByAClick)
{
    m_onDesktop.port->setUp([] {}, [] {}, [] {});
    FixtureWindow fixture("line"); // "a😀b世界c" with "b世" selected
    pasteAndCorrect(fixture, std::nullopt);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return focusedValueOf(fixture) == "a😀please ask GLM today界c"; }));

    EXPECT_TRUE(waitUntil([&] { return m_store->lists().terms.contains("GLM"); }, kDeadlineMs))
        << "the learner never learned the corrected word";
    EXPECT_EQ(m_store->lists().tentative, QStringList{"GLM"}); // the watch still runs
    EXPECT_EQ(m_pill->model().phase.kind, pill::PillPhase::Kind::notice);
    EXPECT_EQ(m_pill->model().phase.text, L("learn.addedFix", {"JRM", "GLM"}));

    // The user clicks the notice's undo.
    ASSERT_TRUE(waitUntil([&] { return m_window->noticeActionPoint().has_value(); }));
    const QPoint undo = *m_window->noticeActionPoint();
    keys({"mousemove", QString::number(undo.x()), QString::number(undo.y())});
    quillon::testing::runEventLoopFor(500); // over its shape the pill takes the pointer's input
    keys({"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return m_store->lists().terms.isEmpty(); }))
        << "the click on undo did not take the word back";
    EXPECT_TRUE(m_store->lists().rejected.contains("glm"));
    EXPECT_TRUE(m_store->lists().tentative.isEmpty());

    m_learner.settle(false, std::nullopt); // the watch ends: the undone word stays out
    quillon::testing::runEventLoopFor(500);
    EXPECT_TRUE(m_store->lists().terms.isEmpty());
}

TEST_F(LearnerDesktop, ATextSentWithReturnCountsAlthoughTheFieldEmptiesAtOnce)
{
    const QString session = m_root.filePath("session");
    ASSERT_TRUE(QDir().mkpath(session));
    FixtureWindow fixture("line", {QStringLiteral("--send-on-return")});
    pasteAndCorrect(fixture, session);
    if (HasFatalFailure())
        return;
    quillon::testing::runEventLoopFor(400);
    keys({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return focusedValueOf(fixture) == QString(); }))
        << "the field did not empty on Return";

    // Two reads of the empty field end the watch; the text as sent is the user's, confirmed.
    ASSERT_TRUE(waitUntil([&] {
        return QFile::exists(session + "/" + CorrectionRecord::kFileName);
    })) << "the watch left no correction record";
    QFile file(session + "/" + CorrectionRecord::kFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Result<JsonValue> record = parseJson(file.readAll());
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["settled_by"].toString(), "cleared");
    EXPECT_TRUE((*record)["confirmed"].toBool());
    EXPECT_TRUE((*record)["after"].toString().contains("GLM"))
        << writeJson(*record).toStdString();
    EXPECT_EQ(m_store->lists().terms, QStringList{"GLM"});
    EXPECT_TRUE(m_store->lists().tentative.isEmpty()); // settled for good
}

// A GTK 3 editor as a user runs it: its text view read over AT-SPI through GTK's own bridge.
TEST_F(LearnerDesktop, AWordCorrectedInAGtkEditorIsLearned)
{
    const QString notes = m_root.filePath("notes.txt");
    QFile(notes).open(QIODevice::WriteOnly);
    QProcess editor;
    editor.start(QStringLiteral("mousepad"), {notes});
    ASSERT_TRUE(editor.waitForStarted(kDeadlineMs));
    const auto field = [&]() -> std::optional<QString> {
        const auto focused = AX::systemFocusedElement();
        if (!focused || AX::pidOf(*focused) != editor.processId())
            return std::nullopt;
        return AX::stringAttribute(*focused, "AXValue");
    };
    ASSERT_TRUE(waitUntil([&] { return field().has_value(); }, kDeadlineMs))
        << "the editor's text view never had the focus";
    QGuiApplication::clipboard()->setText(kSpoken);
    keys({"key", "ctrl+v"});
    ASSERT_TRUE(waitUntil([&] { return field() == kSpoken; })) << "the paste did not arrive";
    m_learner.startWatching(kSpoken, QString());
    ASSERT_TRUE(waitUntil([&] { return m_learner.isTracking(); }))
        << "the watch did not find the paste";
    keys({"key", "--delay", "30", "Left", "Left", "Left", "Left", "Left", "Left", "BackSpace",
          "BackSpace", "BackSpace"});
    keys({"type", "--delay", "30", "GLM"});
    EXPECT_TRUE(waitUntil([&] { return m_store->lists().terms.contains("GLM"); }, kDeadlineMs))
        << "the field holds " << field().value_or("(unreadable)").toStdString();
    m_learner.settle(false, std::nullopt);
    editor.kill();
    editor.waitForFinished(3000);
}

} // namespace
} // namespace quillon::app
