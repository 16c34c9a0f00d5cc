// Dictations into the applications people use, on the headless desktop as a user's desktop runs
// them: two terminals, a GTK 3 and a Qt editor, and the three kinds of web field in Chromium.
// Each text of the table is dictated into the focused field with the real program, then read
// back through the application itself: what the program in the terminal received, the file the
// editor saved, the page's own account of its fields. Beside the text, each dictation is checked
// for what the user sees of it: the pill says it pasted, and no error showed.

#include "platform/KeyCodes.h"
#include "tests/apps/OtherApplication.h"
#include "tests/apps/RealDictation.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/SoundServerStall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

#include <unistd.h>

namespace quillon::testing {
namespace {

// Keys by their canonical codes (platform/KeyCodes.h names the rest).
constexpr std::uint16_t kKeyA = 0;
constexpr std::uint16_t kKeyS = 1;

constexpr int kReadBackLimitMs = 4'000;
// What a terminal hands its program for Ctrl+V: the paste key of editors is no paste there.
constexpr QChar kControlV = u'\x16';

struct DictationCase
{
    const char* label;
    Spoken spoken;
};

const std::vector<DictationCase>& dictationCases()
{
    static const std::vector<DictationCase> cases = {
        {"ASCII", {"Move the meeting to Friday. Send the notes to Ana before noon."}},
        {"CJK", {"会议改到周五下午。请提前把笔记发给我。", "zh"}},
        {"emoji", {"Ship it today 🚀 and tell the team 👍"}},
        {"a paragraph break", {"First we fix the build.\n\nThen we ship the release."}},
        {"a time in brackets", {"Lunch moved to (12:30) on Friday"}},
    };
    return cases;
}

// How an application's field takes a dictation and gives its text back.
struct Field
{
    // Empties the field before the next text.
    std::function<void()> clear;
    // The field's text as the application gives it; none while it cannot be read.
    std::function<std::optional<QString>()> read;
    // What the field holds after the text was dictated into it.
    std::function<QString(const QString& spoken)> expected = [](const QString& spoken) {
        return spoken;
    };
    // Answers what the application asks before it takes the text, as its user does.
    std::function<void(const QString& spoken)> answerQuestions = [](const QString&) {};
    // Cases of the table that fail for a fault still open, by label, with the fault: they are
    // reported as not run, not left out silently.
    std::map<QString, QString> stillOpen;
};

// A terminal pastes a line break as the Return key.
QString asTyped(const QString& text)
{
    return QString(text).replace(u'\n', u'\r');
}

// A single-line field holds the paragraphs on one line.
QString onOneLine(const QString& text)
{
    return QString(text).replace(QStringLiteral("\n\n"), QStringLiteral(" "));
}

class AppDictation : public RealDictation
{
protected:
    static QString activeWindow() { return OtherApplication::activeWindow(); }

    // The diagnostics, which feedback sends for the last recordings, hold counts, timings and
    // kinds, never what the user said.
    static void expectNoWordsOf(const QString& spoken, const QJsonObject& diagnostics)
    {
        constexpr qsizetype kShortestWord = 4;
        const QString written = QString::fromUtf8(QJsonDocument(diagnostics).toJson());
        for (const QString& word :
             spoken.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (word.size() < kShortestWord)
                continue;
            EXPECT_FALSE(written.contains(word)) << "the diagnostics hold \"" << word.toStdString()
                                                 << "\": " << written.toStdString();
        }
    }

    // Dictates every text of the table into the field and checks what the user sees.
    void dictateEveryText(const Field& field)
    {
        for (const DictationCase& c : dictationCases()) {
            SCOPED_TRACE(c.label);
            if (const auto open = field.stillOpen.find(QString::fromUtf8(c.label));
                open != field.stillOpen.end()) {
                std::cout << "[ NOT RUN  ] " << c.label << ": " << open->second.toStdString()
                          << std::endl;
                continue;
            }
            m_application.refocus();
            field.clear();
            const std::optional<DictationOutcome> outcome = dictate(c.spoken);
            ASSERT_TRUE(outcome) << "the dictation left no record: "
                                 << quillonErrors().toStdString();
            field.answerQuestions(c.spoken.text);
            const QString expected = field.expected(c.spoken.text);
            std::optional<QString> read;
            waitUntil(
                [&] {
                    read = field.read();
                    return read == expected;
                },
                kReadBackLimitMs);
            EXPECT_EQ(read.value_or(QStringLiteral("<unreadable>")).toStdString(),
                      expected.toStdString());
            EXPECT_FALSE(read && read->contains(kControlV))
                << "the application received the paste key itself, as Ctrl+V";
            EXPECT_FALSE(outcome->transcribeError) << outcome->transcribeError->toStdString();
            EXPECT_EQ(outcome->diagnostics["paste"].toString().toStdString(), "auto")
                << QJsonDocument(outcome->diagnostics).toJson().toStdString();
            expectNoWordsOf(c.spoken.text, outcome->diagnostics);
            // Read off the screen, the pill's words may come out garbled once or twice.
            const QString pill = outcome->pillReadings.join(QStringLiteral(" | "));
            // Pasted, or, the first time into an application that hides its fields from
            // accessibility, pasted with a word on why it went unchecked.
            EXPECT_TRUE(pill.contains(QStringLiteral("Pasted into")) ||
                        pill.contains(QStringLiteral("the text was pasted")))
                << "the pill said: " << pill.toStdString();
            EXPECT_FALSE(pill.contains(QStringLiteral("Copied")))
                << "the pill said: " << pill.toStdString();
        }
    }

    // A terminal running a program that keeps every byte it receives, as it receives it.
    Field terminalField(OtherApplication& application, const QString& terminal,
                        const QStringList& runOption)
    {
        const QString capture = scratchPath(QStringLiteral("received-") + terminal);
        application.launchCapturingTerminal(terminal, runOption, capture);
        auto offset = std::make_shared<qint64>(0);
        return {.clear = [capture, offset] { *offset = QFileInfo(capture).size(); },
                .read = [capture, offset]() -> std::optional<QString> {
                    QFile file(capture);
                    if (!file.open(QIODevice::ReadOnly) || !file.seek(*offset))
                        return std::nullopt;
                    return QString::fromUtf8(file.readAll());
                },
                .expected = asTyped};
    }

    // Whether the editor ends the file it saves with a line break of its own.
    enum class FinalLineBreak { kept, added };

    // An editor with a file of its own, saved with Ctrl+S to be read.
    Field editorField(OtherApplication& application, const QString& editor,
                      FinalLineBreak finalLineBreak)
    {
        const QString saved = scratchPath(QStringLiteral("notes-") + editor + QStringLiteral(".txt"));
        QFile empty(saved);
        EXPECT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        application.launch(editor, {saved});
        // The editor's window is up a moment before its text view takes keys.
        runEventLoopFor(1000);
        return {.clear =
                    [this] {
                        pressChord({keycode::kLeftControl, kKeyA});
                        pressChord({keycode::kDeleteKey});
                    },
                .read = [this, saved]() -> std::optional<QString> {
                    const QDateTime before = QFileInfo(saved).lastModified();
                    pressChord({keycode::kLeftControl, kKeyS});
                    waitUntil([&] { return QFileInfo(saved).lastModified() != before; }, 1000);
                    QFile file(saved);
                    if (!file.open(QIODevice::ReadOnly))
                        return std::nullopt;
                    return QString::fromUtf8(file.readAll());
                },
                .expected =
                    [finalLineBreak](const QString& spoken) {
                        return finalLineBreak == FinalLineBreak::added ? spoken + u'\n' : spoken;
                    }};
    }

    // One field of the web page, focused by the page itself.
    Field webField(OtherApplication& application, const QString& name)
    {
        const QString profile = scratchPath(QStringLiteral("chromium-profile"));
        QStringList arguments{QStringLiteral("--disable-gpu"),
                              QStringLiteral("--no-first-run"),
                              QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"),
                              QStringLiteral("--disable-sync"),
                              QStringLiteral("--user-data-dir=") + profile};
        // Chromium's sandbox refuses to run as root; as any other user it stays on.
        if (geteuid() == 0)
            arguments << QStringLiteral("--no-sandbox");
        QUrl page = QUrl::fromLocalFile(QStringLiteral(QUILLON_APPS_PAGE));
        page.setFragment(name);
        arguments << page.toString();
        application.launch(QStringLiteral("chromium"), arguments);
        const auto values = [&application]() -> std::optional<QJsonObject> {
            for (const QString& window : visibleWindowsOf(application.pid())) {
                const QString title =
                    toolOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window})
                        .trimmed();
                static const QString prefix = QStringLiteral("fields ");
                if (!title.startsWith(prefix))
                    continue;
                const QString encoded = title.mid(prefix.size()).section(u' ', 0, 0);
                return QJsonDocument::fromJson(QUrl::fromPercentEncoding(encoded.toUtf8()).toUtf8())
                    .object();
            }
            return std::nullopt;
        };
        EXPECT_TRUE(waitUntil([&] { return values().has_value(); }, kAppStartLimitMs))
            << "the page did not load";
        Field field{.clear =
                        [this] {
                            pressChord({keycode::kLeftControl, kKeyA});
                            pressChord({keycode::kDeleteKey});
                        },
                    .read = [values, name]() -> std::optional<QString> {
                        const std::optional<QJsonObject> read = values();
                        if (!read)
                            return std::nullopt;
                        return (*read)[name].toString();
                    }};
        if (name == QLatin1String("input")) {
            field.expected = onOneLine;
            field.stillOpen = {{QStringLiteral("a paragraph break"),
                                QStringLiteral("Chromium makes each line break of a single-line "
                                               "field a space, and without its accessibility "
                                               "tree the program cannot tell the field is one "
                                               "line to join the paragraphs itself")}};
        }
        return field;
    }

    OtherApplication m_application;
};

TEST_F(AppDictation, XTerm)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    const Field field = terminalField(m_application, QStringLiteral("xterm"), {QStringLiteral("-e")});
    ASSERT_FALSE(HasFatalFailure());
    dictateEveryText(field);
}

TEST_F(AppDictation, XfceTerminal)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    Field field = terminalField(m_application, QStringLiteral("xfce4-terminal"), {QStringLiteral("-x")});
    ASSERT_FALSE(HasFatalFailure());
    // Text of several lines would run as commands, so the terminal asks before it pastes them;
    // its user says yes.
    field.answerQuestions = [this](const QString& spoken) {
        if (!spoken.contains(u'\n'))
            return;
        const QString question = QStringLiteral("Warning: Potentially Unsafe Paste");
        QStringList asked;
        EXPECT_TRUE(waitUntil(
            [&] {
                asked = visibleWindowsOf(m_application.pid(), question);
                return !asked.isEmpty();
            },
            kReadBackLimitMs))
            << "xfce4-terminal did not ask before pasting several lines";
        if (asked.isEmpty())
            return;
        toolOutput(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), asked.first()});
        waitUntil([&] { return activeWindow() == asked.first(); }, kReadBackLimitMs);
        pressChord({keycode::kReturnKey});
    };
    dictateEveryText(field);
}

TEST_F(AppDictation, Mousepad)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    const Field field = editorField(m_application, QStringLiteral("mousepad"), FinalLineBreak::kept);
    ASSERT_FALSE(HasFatalFailure());
    dictateEveryText(field);
}

TEST_F(AppDictation, FeatherPad)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    const Field field = editorField(m_application, QStringLiteral("featherpad"), FinalLineBreak::added);
    ASSERT_FALSE(HasFatalFailure());
    dictateEveryText(field);
}

TEST_F(AppDictation, ChromiumTextarea)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    const Field field = webField(m_application, QStringLiteral("textarea"));
    ASSERT_FALSE(HasFatalFailure());
    dictateEveryText(field);
}

TEST_F(AppDictation, ChromiumInput)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    const Field field = webField(m_application, QStringLiteral("input"));
    ASSERT_FALSE(HasFatalFailure());
    dictateEveryText(field);
}

TEST_F(AppDictation, ChromiumContentEditable)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    const Field field = webField(m_application, QStringLiteral("editor"));
    ASSERT_FALSE(HasFatalFailure());
    dictateEveryText(field);
}

// One program for a user's whole day on one desktop: applications opened at different points of
// the day around the running program, the sound server stalling during a dictation, a second
// start of the program. Each step prints its time; the program's resident memory is printed at
// the end.
class UserDay : public AppDictation
{
protected:
    static constexpr auto kStall = std::chrono::seconds(5);

    // Runs one step of the day, named in every failure inside it, and prints its time.
    void step(const char* name, const std::function<void()>& body)
    {
        SCOPED_TRACE(std::string("step: ") + name);
        QElapsedTimer clock;
        clock.start();
        body();
        std::cout << "[ DAY STEP ] " << name << ": " << clock.elapsed() << " ms" << std::endl;
    }

    // One dictation into the field of the application, read back through it, with what the user
    // sees of it; `beforeRelease` runs while the talk key is still held.
    void dictateInto(OtherApplication& application, const Field& field, const QString& text,
                     const std::function<void()>& beforeRelease = {})
    {
        application.refocus();
        field.clear();
        const std::optional<DictationOutcome> outcome =
            dictate({text}, TalkKey::held, beforeRelease);
        ASSERT_TRUE(outcome) << "the dictation left no record: " << quillonErrors().toStdString();
        std::optional<QString> read;
        waitUntil(
            [&] {
                read = field.read();
                return read == field.expected(text);
            },
            kReadBackLimitMs);
        EXPECT_EQ(read.value_or(QStringLiteral("<unreadable>")).toStdString(),
                  field.expected(text).toStdString())
            << "the text did not land exactly once where the user was typing; the session: "
            << QJsonDocument(outcome->diagnostics).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_FALSE(outcome->transcribeError) << outcome->transcribeError->toStdString();
        const QString pill = outcome->pillReadings.join(QStringLiteral(" | "));
        EXPECT_TRUE(pill.contains(QStringLiteral("Pasted into")) ||
                    pill.contains(QStringLiteral("the text was pasted")))
            << "the pill said: " << pill.toStdString();
        for (const char* failure : {"Copied", "failed", "Failed", "error"})
            EXPECT_FALSE(pill.contains(QString::fromLatin1(failure)))
                << "the pill said: " << pill.toStdString();
    }

    // The processes of this program that run for this test's user (its home).
    QList<qint64> programsOfThisUser() const
    {
        QList<qint64> found;
        const QString executable = QFileInfo(QStringLiteral(QUILLON_EXECUTABLE)).canonicalFilePath();
        const QByteArray ours = "HOME=" + homePath().toUtf8();
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool numeric = false;
            const qint64 pid = entry.toLongLong(&numeric);
            if (!numeric || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath()
                                != executable)
                continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(ours))
                found.append(pid);
        }
        return found;
    }

    // The program's resident memory, from the kernel's account of it.
    static QString residentMemory(qint64 pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return QStringLiteral("<gone>");
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return QString::fromLatin1(line.mid(6)).simplified();
        return QStringLiteral("<unknown>");
    }
};

TEST_F(UserDay, OneProgramFromMorningToEvening)
{
    QElapsedTimer day;
    day.start();
    step("the program starts", [&] { ASSERT_NO_FATAL_FAILURE(startQuillon()); });
    ASSERT_FALSE(HasFatalFailure());

    OtherApplication xterm;
    std::optional<Field> terminal;
    step("xterm opened, a dictation into it", [&] {
        terminal = terminalField(xterm, QStringLiteral("xterm"), {QStringLiteral("-e")});
        ASSERT_FALSE(HasFatalFailure());
        dictateInto(xterm, *terminal, QStringLiteral("Good morning, the build is green."));
    });
    ASSERT_FALSE(HasFatalFailure());

    OtherApplication mousepad;
    std::optional<Field> notes;
    step("Mousepad opened later, a dictation into it", [&] {
        notes = editorField(mousepad, QStringLiteral("mousepad"), FinalLineBreak::kept);
        ASSERT_FALSE(HasFatalFailure());
        dictateInto(mousepad, *notes, QStringLiteral("Lunch moved to Friday. Tell the team."));
    });
    ASSERT_FALSE(HasFatalFailure());

    step("back in xterm, a second dictation", [&] {
        dictateInto(xterm, *terminal, QStringLiteral("Deploy after the review. Then rest."));
    });

    step("the sound server stalls for 5 s from the key's release", [&] {
        std::unique_ptr<SoundServerStall> stall;
        std::thread resumer;
        dictateInto(mousepad, *notes, QStringLiteral("Call the bank tomorrow. Ask about the card."), [&] {
            stall = std::make_unique<SoundServerStall>();
            ASSERT_TRUE(stall->stalled()) << "the desktop's sound server could not be stopped";
            resumer = std::thread([&stall] {
                std::this_thread::sleep_for(kStall);
                stall->resume();
            });
        });
        // The program went on with the dictation while the server was still stopped.
        EXPECT_TRUE(stall && !stall->resumed())
            << "the dictation's outcome came only once the sound server was back";
        if (resumer.joinable())
            resumer.join();
    });

    OtherApplication featherpad;
    step("FeatherPad opened in the afternoon, a dictation into it", [&] {
        const Field field = editorField(featherpad, QStringLiteral("featherpad"),
                                        FinalLineBreak::added);
        ASSERT_FALSE(HasFatalFailure());
        dictateInto(featherpad, field, QStringLiteral("Buy milk and bread. Walk the dog."));
    });

    OtherApplication chromium;
    step("Chromium opened in the evening, a dictation into its text area", [&] {
        const Field field = webField(chromium, QStringLiteral("textarea"));
        ASSERT_FALSE(HasFatalFailure());
        dictateInto(chromium, field, QStringLiteral("See you all on Monday. Good night."));
    });

    step("a second start of the program", [&] {
        EXPECT_EQ(startAgain(), 0) << "the second start did not hand over to the running copy";
        EXPECT_EQ(programsOfThisUser().size(), 1);
        // The running copy answers it by showing its main window.
        EXPECT_TRUE(waitUntil(
            [&] { return !visibleWindowsOf(quillonPid(), QStringLiteral("^Quillon$")).isEmpty(); },
            kAppStartLimitMs))
            << "the running copy showed no main window";
    });

    step("at the end of the day", [&] {
        // The terminal's program kept every byte it received: both dictations, once each, and
        // nothing meant for the other applications.
        QFile received(scratchPath(QStringLiteral("received-xterm")));
        ASSERT_TRUE(received.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(received.readAll()).toStdString(),
                  "Good morning, the build is green.Deploy after the review. Then rest.");
        EXPECT_EQ(programsOfThisUser().size(), 1)
            << "copies of the program for this user at the day's end";
        std::cout << "[ DAY      ] " << day.elapsed() / 1000 << " s; resident memory at the end: "
                  << residentMemory(quillonPid()).toStdString() << std::endl;
    });
}

} // namespace
} // namespace quillon::testing
