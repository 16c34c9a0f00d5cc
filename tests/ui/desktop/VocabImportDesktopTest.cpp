// The import sheet on a real (headless) desktop, clicked and typed into through the X server: a
// ready source opened, one candidate unticked and the rest imported; typed lines on the paste page
// and a file chosen in the file dialog previewed and imported. And its guided read: a Qt
// application whose dictionary lives online, installed under its id with a desktop file and showing
// its dictionary page, is read over AT-SPI by the Read button and its words are imported into a
// temporary vocabulary. It is started as users start it: it shows its tree only when the desktop's
// accessibility switch was on before it started; started before, the read falls back to text
// recognition. The guided page's Open button raises the running application's window, and starts
// the application only when no window shows it.
#include "ui/dictionary/VocabImportDialog.h"

#include "platform/DesktopConnection.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/UserEnvironment.h"
#include "tests/vocabulary/import/FixtureHome.h"
#include "ui/components/Buttons.h"
#include "ui/dictionary/VocabImportRows.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"
#include "vocabulary/import/VocabImportApps.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

using namespace vocab_import;
using quillon::testing::kDeadlineMs;
using quillon::testing::ScopedEnvironment;
using quillon::testing::waitUntil;
using VocabImport::testing::FixtureHome;

const QString kWillowId = QStringLiteral("com.seewillow.WillowMac");
const QStringList kWords{"Kubernetes", "Grafana", "Terraform"};
// Right of the fixture's 900-point window on the 1920-point screen.
constexpr int kSheetLeft = 1100;

// The session's accessibility switch, as the desktop's settings turn it on.
bool setDesktopAccessibility(bool on)
{
    QDBusMessage message = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                          "org.freedesktop.DBus.Properties", "Set");
    message.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                          QVariant::fromValue(QDBusVariant(on))});
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kDeadlineMs).type() ==
           QDBusMessage::ReplyMessage;
}

// The fixture application, started as a user starts it.
class DictionaryApplication
{
public:
    DictionaryApplication()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(QUILLON_DICTIONARY_FIXTURE),
                        {"--class", kWillowId, "--words", kWords.join(u',')});
        m_process.waitForStarted(kDeadlineMs);
        ready = waitUntil([this] {
            m_process.waitForReadyRead(10);
            return m_process.canReadLine() && m_process.readLine().startsWith("ready");
        });
    }
    ~DictionaryApplication()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool ready = false;
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

template<typename Button> Button* shownButton(QWidget& root, const QString& title)
{
    for (QAbstractButton* each : root.findChildren<QAbstractButton*>()) {
        auto* button = dynamic_cast<Button*>(each);
        if (button && button->isVisible() && button->text() == title)
            return button;
    }
    return nullptr;
}

class VocabImportDesktopTest : public ::testing::Test
{
protected:
    VocabImportDesktopTest()
    {
        m_localisation.preferredLanguages = QStringList{"en"};
        // Installed: its desktop file under the user's data folder, its (empty) local folder.
        m_home.write(".local/share/applications/" + kWillowId + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=Willow Voice\nExec=" +
                         QByteArray(QUILLON_DICTIONARY_FIXTURE) + "\n");
        m_home.mkdir("Library/Application Support/" + kWillowId);
    }
    ~VocabImportDesktopTest() override { VocabularyStore::discardAllIsolated(); }

    // The sheet on the fixture home as the user's own, at the guided page of Willow Voice.
    std::unique_ptr<VocabImportDialog> guidedSheet()
    {
        auto dialog = std::make_unique<VocabImportDialog>([this](int count) { m_closed << count; },
                                                          std::nullopt,
                                                          VocabImport::Env{m_home.path(), true});
        // Beside the application's window, which the picture of that window must show.
        dialog->move(kSheetLeft, 0);
        dialog->show();
        // The page draws its rows again on each change of the list, and a new row shows only
        // once the event loop has run: the row to click is the one shown after the change.
        ChoiceRow* row = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            const auto& rows = dialog->model().rows();
            row = shownButton<ChoiceRow>(*dialog, "Willow Voice");
            return row && !rows.isEmpty() && rows.first().state.kind == RowState::Kind::cloud;
        })) << "Willow Voice is not listed as kept online";
        if (row)
            QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_EQ(dialog->model().step(), Step::guided);
        return dialog;
    }

    // Presses Read and waits for the read's note.
    std::optional<QString> read(VocabImportDialog& dialog)
    {
        InkButton* button = shownButton<InkButton>(dialog, L("imp.read.button"));
        if (!button || !button->isEnabled())
            return std::nullopt;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(dialog.model().readingWindow());
        waitUntil([&] { return !dialog.model().readingWindow(); }, 3 * kDeadlineMs);
        return dialog.model().readNote();
    }

    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    LocalisationHooks m_localisation;
    FixtureHome m_home;
    ScopedEnvironment m_dataHome{"XDG_DATA_HOME", (m_home.path() + "/.local/share").toLocal8Bit()};
    Vocabulary::ScopedStore m_store{VocabularyStore::isolatedForSelfCheck()};
    QList<int> m_closed;
};

TEST_F(VocabImportDesktopTest, TheReadButtonReadsTheWindowAndItsWordsAreImported)
{
    ASSERT_TRUE(setDesktopAccessibility(true));
    const DictionaryApplication application;
    ASSERT_TRUE(application.ready) << "the fixture application did not come up";
    auto dialog = guidedSheet();
    ASSERT_TRUE(dialog->model().guidedInstalled());

    EXPECT_EQ(read(*dialog), L("imp.read.new", {3}));
    EXPECT_EQ(dialog->model().windowWords(), kWords);
    // A second read finds the same words: none is new.
    EXPECT_EQ(read(*dialog), L("imp.read.new", {0}));
    EXPECT_EQ(dialog->model().windowWords(), kWords);

    QTest::mouseClick(shownButton<InkButton>(*dialog, L("imp.preview")), Qt::LeftButton);
    ASSERT_EQ(dialog->model().step(), Step::preview);
    QTest::mouseClick(shownButton<CandidateRow>(*dialog, "Grafana"), Qt::LeftButton);
    QTest::mouseClick(shownButton<InkButton>(*dialog, L("imp.importN", {2})), Qt::LeftButton);
    EXPECT_EQ(m_closed, QList<int>{2});
    EXPECT_EQ(Vocabulary::store()->lists().terms, (QStringList{"Kubernetes", "Terraform"}));
}

TEST_F(VocabImportDesktopTest, AnApplicationStartedBeforeTheSwitchIsReadFromItsPicture)
{
    ASSERT_TRUE(setDesktopAccessibility(false));
    const DictionaryApplication application;
    ASSERT_TRUE(application.ready) << "the fixture application did not come up";
    ASSERT_TRUE(setDesktopAccessibility(true));
    auto dialog = guidedSheet();

    const std::optional<QString> note = read(*dialog);
    ASSERT_TRUE(note);
    // No tree to read: the words come from the window's picture, and the note says so.
    EXPECT_EQ(*note, L("imp.read.ocr", {3}));
    EXPECT_EQ(dialog->model().windowWords(), kWords);
}

// A click through the X server's own input, as the user's mouse gives it; placed relative to the
// window as the server has it, wherever the window manager put it.
bool clickOn(QWidget& widget)
{
    QWidget* window = widget.window();
    const QPoint centre = widget.mapTo(window, widget.rect().center());
    return quillon::testing::runOutside(
        "xdotool", {"mousemove", "--window", QString::number(window->winId()),
                    QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
}

// The process of the window the window manager made active, as the X server tells it.
qint64 activeWindowPid()
{
    QProcess xdotool;
    xdotool.start("xdotool", {"getactivewindow", "getwindowpid"});
    xdotool.waitForFinished(kDeadlineMs);
    return xdotool.readAllStandardOutput().trimmed().toLongLong();
}

// A start the Open button makes shows in the log within this, on a loaded machine too.
constexpr int kStartShowsMs = 5'000;

// Willow Voice's entry starts a program that notes each start in a log and shows no window, so
// that a start is told apart from the raise of the running application's window.
class OpenDesktopTest : public VocabImportDesktopTest
{
protected:
    OpenDesktopTest()
    {
        m_home.write("starts.sh", "#!/bin/sh\necho started >> \"$0.log\"\n");
        m_home.write(".local/share/applications/" + kWillowId + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=Willow Voice\nExec=/bin/sh \"" +
                         m_home.file("starts.sh").toUtf8() + "\"\n");
    }

    QStringList starts() const
    {
        QFile log(m_home.file("starts.sh.log"));
        return log.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

    // Clicks the guided page's Open button through the X server.
    bool clickOpen(VocabImportDialog& dialog)
    {
        auto* button = shownButton<SoftButton>(
            dialog, L("imp.guide.openButton", {"Willow Voice"}, Values::isolated));
        return button && clickOn(*button);
    }
};

TEST_F(OpenDesktopTest, OpenRaisesTheRunningApplicationsWindowAndStartsNoOther)
{
    const DictionaryApplication application;
    ASSERT_TRUE(application.ready) << "the fixture application did not come up";
    auto dialog = guidedSheet();
    ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == QCoreApplication::applicationPid(); }))
        << "the sheet did not come to the front";

    ASSERT_TRUE(clickOpen(*dialog));
    EXPECT_TRUE(waitUntil([&] { return activeWindowPid() == application.pid(); }))
        << "the running application's window was not raised";
    // A start the click made would show in the log within the time one takes: none does.
    EXPECT_FALSE(waitUntil([&] { return !starts().isEmpty(); }, kStartShowsMs))
        << "a second copy was started: " << starts().join(u' ').toStdString();
}

TEST_F(OpenDesktopTest, OpenStartsTheApplicationWhenNoWindowShowsIt)
{
    auto dialog = guidedSheet();
    ASSERT_TRUE(clickOpen(*dialog));
    EXPECT_TRUE(waitUntil([&] { return starts() == QStringList{"started"}; }));
}

// A fixture home with all seven applications: Aqua Voice with three terms, the rest with
// nothing to read.
void layOutSevenApplications(const FixtureHome& home)
{
    for (VocabImport::App app : VocabImport::allApps())
        home.mkdir("Library/Application Support/" + VocabImport::supportFolder(app));
    home.write("Library/Application Support/Aqua Voice/settings.json",
               R"({"dictionary":["Kafka","Zed","Grafana"]})");
}

class VocabImportSheetDesktopTest : public VocabImportDesktopTest
{
protected:
    std::unique_ptr<VocabImportDialog> fixtureSheet()
    {
        layOutSevenApplications(m_home);
        auto dialog = std::make_unique<VocabImportDialog>([this](int count) { m_closed << count; },
                                                          std::nullopt,
                                                          VocabImport::Env{m_home.path(), false});
        dialog->move(100, 100);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), kDeadlineMs));
        EXPECT_EQ(dialog->model().rows().size(), 8);
        EXPECT_TRUE(waitUntil([&] {
            const QList<SourceRow>& rows = dialog->model().rows();
            return std::none_of(rows.begin(), rows.end(), [](const SourceRow& row) {
                return row.state.kind == RowState::Kind::loading;
            });
        })) << "the scans did not end";
        return dialog;
    }

    // Clicks the visible button of the kind and title, and waits for the sheet to change.
    template<typename Button>
    bool click(VocabImportDialog& dialog, const QString& title, const std::function<bool()>& until)
    {
        Button* button = shownButton<Button>(dialog, title);
        if (!button)
            return false;
        // Scrolled to first, as the user would, when the list holds more than the sheet shows;
        // clicked once it stays put for a turn of the loop, as a layout still to come (a row's
        // new status line) would move it under the pointer.
        std::optional<QPoint> lastCentre;
        const auto inSight = [&] {
            for (QWidget* parent = button->parentWidget(); parent;
                 parent = parent->parentWidget()) {
                if (auto* scroll = qobject_cast<QScrollArea*>(parent))
                    scroll->ensureWidgetVisible(button);
            }
            const QPoint centre = button->mapTo(&dialog, button->rect().center());
            const bool settled = lastCentre == centre;
            lastCentre = centre;
            return settled && dialog.rect().contains(centre);
        };
        return waitUntil(inSight) && clickOn(*button) && waitUntil(until);
    }
};

TEST_F(VocabImportSheetDesktopTest, AReadyRowOpensAndTheTickedTermsAreImported)
{
    auto dialog = fixtureSheet();
    ASSERT_TRUE(waitUntil([&] {
        const auto* row = shownButton<ChoiceRow>(*dialog, "Aqua Voice");
        return row && row->detail() == L("imp.status.new", {3});
    }));
    ASSERT_TRUE(click<ChoiceRow>(*dialog, "Aqua Voice",
                                 [&] { return dialog->model().step() == Step::preview; }));
    ASSERT_TRUE(click<CandidateRow>(*dialog, "Zed",
                                    [&] { return dialog->model().selected().size() == 2; }));
    ASSERT_TRUE(
        click<InkButton>(*dialog, L("imp.importN", {2}), [&] { return !m_closed.isEmpty(); }));
    EXPECT_EQ(m_closed, QList<int>{2});
    EXPECT_EQ(Vocabulary::store()->lists().terms, (QStringList{"Kafka", "Grafana"}));
}

// Types through the server's keyboard into the focused window, as the user types.
bool typeText(const QString& text)
{
    return quillon::testing::runOutside("xdotool", {"type", "--delay", "20", text});
}

bool pressKey(const QString& key)
{
    return quillon::testing::runOutside("xdotool", {"key", "--clearmodifiers", key});
}

TEST_F(VocabImportSheetDesktopTest, PastedTermsReachThePreviewAndAreImported)
{
    auto dialog = fixtureSheet();
    ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == QCoreApplication::applicationPid(); }))
        << "the sheet did not come to the front";
    ASSERT_TRUE(click<ChoiceRow>(*dialog, L("imp.paste"),
                                 [&] { return dialog->model().step() == Step::paste; }));
    // The caret is in the editor: the typed lines are its text.
    ASSERT_TRUE(typeText("Kubernetes") && pressKey("Return") && typeText("PostgreSQL"));
    ASSERT_TRUE(waitUntil([&] { return dialog->model().pasteText() == "Kubernetes\nPostgreSQL"; }))
        << dialog->model().pasteText().toStdString();
    ASSERT_TRUE(click<InkButton>(*dialog, L("imp.preview"),
                                 [&] { return dialog->model().step() == Step::preview; }));
    EXPECT_EQ(dialog->model().previewTitle(), L("imp.fromPaste"));
    ASSERT_TRUE(
        click<InkButton>(*dialog, L("imp.importN", {2}), [&] { return !m_closed.isEmpty(); }));
    EXPECT_EQ(m_closed, QList<int>{2});
    EXPECT_EQ(Vocabulary::store()->lists().terms, (QStringList{"Kubernetes", "PostgreSQL"}));
}

TEST_F(VocabImportSheetDesktopTest, AFileChosenInTheFileDialogReachesThePreviewAndIsImported)
{
    const QString list = m_home.write("terms.txt", "Prometheus\nJaeger\nLoki\n");
    auto dialog = fixtureSheet();
    // The file dialog runs modally: the user's typing reaches it from within its own loop.
    bool typed = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel || !panel->isActiveWindow())
            return;
        user.stop();
        typed = typeText(list) && pressKey("Return");
    });
    user.start(100);
    ASSERT_TRUE(click<ChoiceRow>(*dialog, L("imp.file"), [&] {
        return dialog->model().step() == Step::preview;
    })) << "the file dialog did not lead to the preview";
    EXPECT_TRUE(typed);
    EXPECT_EQ(dialog->model().previewTitle(), L("imp.from", {"terms.txt"}, Values::isolated));
    ASSERT_TRUE(click<CandidateRow>(*dialog, "Jaeger",
                                    [&] { return dialog->model().selected().size() == 2; }));
    ASSERT_TRUE(
        click<InkButton>(*dialog, L("imp.importN", {2}), [&] { return !m_closed.isEmpty(); }));
    EXPECT_EQ(m_closed, QList<int>{2});
    EXPECT_EQ(Vocabulary::store()->lists().terms, (QStringList{"Prometheus", "Loki"}));
}

// The dump diagnostic, run as a user runs the program: the trust line, then the tree of the
// application found by its window class.
TEST_F(VocabImportDesktopTest, TheAccessibilityDumpOfTheRunningApplication)
{
    ASSERT_TRUE(setDesktopAccessibility(true));
    const DictionaryApplication application;
    ASSERT_TRUE(application.ready) << "the fixture application did not come up";
    const QString output = m_home.file("dump.txt");
    QProcess program;
    program.setProcessEnvironment(quillon::testing::userEnvironment(m_home.path()));
    program.start(QStringLiteral(QUILLON_EXECUTABLE), {"--ax-dump", kWillowId, output});
    ASSERT_TRUE(program.waitForFinished(kDeadlineMs));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString dump = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(dump.startsWith("trusted: true\nnodes: ")) << dump.toStdString();
    for (const QString& word : QStringList{"Personal terms"} + kWords)
        EXPECT_TRUE(dump.contains("\"" + word + "\"")) << word.toStdString();
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    program.start(QStringLiteral(QUILLON_EXECUTABLE),
                  {"--ax-dump", "org.example.NotRunning", output});
    ASSERT_TRUE(program.waitForFinished(kDeadlineMs));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "trusted: true\nnot running\n");
}

} // namespace
} // namespace quillon::ui
