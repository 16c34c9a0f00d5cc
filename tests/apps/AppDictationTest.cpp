// Dictations into the applications people use, on the headless desktop as a user's desktop runs
// them: two terminals, a GTK 3 and a Qt editor, and the three kinds of web field in Chromium.
// Each text of the table is dictated into the focused field with the real program, then read
// back through the application itself: what the program in the terminal received, the file the
// editor saved, the page's own account of its fields. Beside the text, each dictation is checked
// for what the user sees of it: the pill says it pasted, and no error showed.

#include "platform/KeyCodes.h"
#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "services/UILanguage.h"
#include "tests/apps/DesktopTray.h"
#include "tests/apps/OtherApplication.h"
#include "tests/apps/RealDictation.h"
#include "tests/apps/UsersBrowser.h"
#include "tests/apps/WindowControls.h"
#include "tests/support/ChromiumArguments.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/SoundServerStall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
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

// The wait ends once the field reads as expected: a loaded machine's application may take long.
constexpr int kReadBackLimitMs = kDeadlineMs;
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

    // The field's text once it reads as expected, or as last read when the wait ran out.
    static std::optional<QString> readBack(const Field& field, const QString& expected)
    {
        std::optional<QString> read;
        waitUntil(
            [&] {
                read = field.read();
                return read == expected;
            },
            kReadBackLimitMs);
        return read;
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
            const std::optional<QString> read = readBack(field, expected);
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
            // accessibility, pasted with a word on why it went unchecked ("… could not be
            // checked", the line breaking anywhere before its last words).
            EXPECT_TRUE(pill.contains(QStringLiteral("Pasted into")) ||
                        pill.contains(QStringLiteral("be checked")))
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
        QStringList arguments = quillon::testing::chromiumArguments(profile);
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

// The suite tells an application's windows by name: a window of another application with that
// name, or one of its own with another, is not among them.
TEST_F(AppDictation, TheWindowsOfAnApplicationByName)
{
    // Each runs a program of its own, not the shell, whose start-up files are this machine's.
    const auto titled = [](const QString& title) {
        return QStringList{QStringLiteral("-title"), title, QStringLiteral("-e"),
                           QStringLiteral("cat")};
    };
    OtherApplication notes;
    ASSERT_NO_FATAL_FAILURE(notes.launch(QStringLiteral("xterm"), titled("day notes")));
    OtherApplication other;
    ASSERT_NO_FATAL_FAILURE(other.launch(QStringLiteral("xterm"), titled("other notes")));
    const auto windows = [&](const QString& name) {
        return visibleWindowsOf(notes.pid(), name).join(u' ').toStdString();
    };
    EXPECT_EQ(windows(QStringLiteral("^day notes$")), notes.window().toStdString());
    EXPECT_EQ(windows(QStringLiteral("^other notes$")), "");
    EXPECT_EQ(windows({}), notes.window().toStdString());
}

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

// Two dictations in a row into a field that shows the program no accessibility tree (a page in
// Chromium while the desktop's accessibility is off): the second follows the first after a space,
// as it would where the program can read the text before the caret.
TEST_F(AppDictation, TwoDictationsInARowIntoAFieldWithoutATree)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    const Field field = webField(m_application, QStringLiteral("textarea"));
    ASSERT_FALSE(HasFatalFailure());
    const QString first = QStringLiteral("Lunch moved to Friday");
    const QString second = QStringLiteral("Lunch moved to Monday");
    m_application.refocus();
    field.clear();
    for (const QString& text : {first, second}) {
        const std::optional<DictationOutcome> outcome = dictate({text});
        ASSERT_TRUE(outcome) << "the dictation left no record: " << quillonErrors().toStdString();
        EXPECT_EQ(outcome->diagnostics["paste"].toString().toStdString(), "auto");
    }
    const QString expected = field.expected(first + u' ' + second);
    const std::optional<QString> read = readBack(field, expected);
    EXPECT_EQ(read.value_or(QStringLiteral("<unreadable>")).toStdString(), expected.toStdString());
}

// A browser the user opens once the desktop's accessibility is on, long after the program
// started: its first dictation goes where the page's field has the focus, as every later one.
TEST_F(AppDictation, ChromiumOpenedAfterTheDesktopAccessibilityCameOn)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    setDesktopAccessibility(true);
    const Field field = webField(m_application, QStringLiteral("textarea"));
    ASSERT_FALSE(HasFatalFailure());
    dictateEveryText(field);
}

// The input survey of a browser whose pages it woke: with the desktop's accessibility on, a
// walk wakes Chromium's page tree, which no call puts back to sleep, so its switch stays on. That
// is said, and the survey still finds every switch back as far as the desktop lets it go.
TEST_F(AppDictation, TheInputSurveyOfABrowserCountsAWokenPageTreeAsBack)
{
    setDesktopAccessibility(true);
    const Field field = webField(m_application, QStringLiteral("textarea"));
    ASSERT_FALSE(HasFatalFailure());
    QProcess survey;
    QProcessEnvironment environment = userEnvironment();
    environment.insert(QStringLiteral("HOME"), homePath());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QUILLON_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    survey.setProcessEnvironment(environment);
    survey.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--input-survey")});
    constexpr int kSurveyLimitMs = 60'000;
    ASSERT_TRUE(survey.waitForFinished(kSurveyLimitMs));
    const QString printed = QString::fromUtf8(survey.readAllStandardOutput());
    EXPECT_EQ(survey.exitCode(), 0) << printed.toStdString();
    const QStringList lines = printed.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("开关全部回到原样")) << printed.toStdString();
    // The browser's row: its switch off before the walk and on after it.
    const QStringList rows = lines.filter(QStringLiteral("| 0/- | 1/- |"));
    EXPECT_EQ(rows.size(), 1) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("桌面关不回去的开关（不算没回到原样）：\n")))
        << printed.toStdString();
}

// A browser opened just after a dictation into another application, while that text is still
// on the clipboard: the program follows the new front application and switches the browser's
// accessibility on as it comes up, seconds before its first dictation, which still goes where the
// page's field has the focus.
TEST_F(AppDictation, ChromiumOpenedJustAfterADictationIntoAnotherApplication)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    setDesktopAccessibility(true);
    OtherApplication terminal;
    const Field typed = terminalField(terminal, QStringLiteral("xterm"), {QStringLiteral("-e")});
    ASSERT_FALSE(HasFatalFailure());
    terminal.refocus();
    ASSERT_TRUE(dictate({QStringLiteral("Good morning")}))
        << "the dictation into xterm left no record: " << quillonErrors().toStdString();
    const Field field = webField(m_application, QStringLiteral("textarea"));
    ASSERT_FALSE(HasFatalFailure());
    dictateEveryText(field);
}

// One program for a user's whole day on one desktop, from its first start in a fresh home: the
// onboarding from the welcome page through the sign-in in Chromium (the browser the desktop's
// opener starts, whose callback comes back through the user's handler of the program's scheme),
// the microphone, the accessibility consent, the languages and the practice; then applications
// opened at different points of the day around the running program, a dictation from the tray,
// the interface language and the appearance changed in the settings window, the sound server
// stalling during a dictation, the backend away and back, a sign-out and a sign-in again, a
// second start of the program. After every step one copy of the program runs and the tray holds
// one icon. Each step's time and the program's resident memory are printed at the end.
class UserDay : public AppDictation
{
protected:
    using Window = std::function<QString()>;

    static constexpr auto kStall = std::chrono::seconds(5);
    static constexpr int kTrayLimitMs = 5'000;
    static constexpr int kControlLimitMs = 10'000;
    static constexpr int kSettingLimitMs = 5'000;
    // The pill's words after a failure stay up a few seconds.
    static constexpr int kPillWordsLimitMs = 8'000;
    // A window in the dark appearance is mostly dark: its canvas and cards.
    static constexpr int kDarkestLightGray = 96;
    // Arrow keys and Home by their canonical codes.
    static constexpr std::uint16_t kHome = 115;
    static constexpr std::uint16_t kDownArrow = 125;
    // A page of the onboarding or the browser's question may take a while on a loaded machine.
    static constexpr int kPageLimitMs = 20'000;
    static constexpr int kBrowserAsksLimitMs = 15'000;

    // A user who never ran the program: no settings at all.
    std::optional<QByteArray> startingSettings() const override { return std::nullopt; }

    // What any window shows of a failure.
    static const QStringList& failureWords()
    {
        static const QStringList words = {QStringLiteral("failed"), QStringLiteral("Failed"),
                                          QStringLiteral("error"), QStringLiteral("Error"),
                                          QStringLiteral("unavailable")};
        return words;
    }

    void TearDown() override
    {
        for (const auto& [name, milliseconds] : m_steps)
            std::cout << "[ DAY TIME ] " << milliseconds << " ms  " << name << std::endl;
        std::cout << "[ DAY      ] " << m_day.elapsed() / 1000 << " s in " << m_steps.size()
                  << " steps; resident memory at the end: "
                  << residentMemory(quillonPid()).toStdString() << std::endl;
    }

    // Runs one step of the day, named in every failure inside it, and keeps its time; after it,
    // one copy of the program runs with one tray icon.
    void step(const char* name, const std::function<void()>& body)
    {
        SCOPED_TRACE(std::string("step: ") + name);
        QElapsedTimer clock;
        clock.start();
        body();
        m_steps.emplace_back(name, clock.elapsed());
        std::cout << "[ DAY STEP ] " << name << ": " << clock.elapsed() << " ms" << std::endl;
        expectOneCopyWithOneTrayIcon();
    }

    void expectOneCopyWithOneTrayIcon()
    {
        const QList<qint64> copies = programsOfThisUser();
        EXPECT_EQ(copies.size(), 1) << "copies of the program for this user";
        std::vector<TrayIcon> icons;
        waitUntil(
            [&] {
                icons = trayIcons();
                return icons.size() == 1;
            },
            kTrayLimitMs);
        QStringList owners;
        for (const TrayIcon& icon : icons)
            owners << QString::number(icon.pid);
        EXPECT_EQ(icons.size(), 1u) << "the tray holds icons of the processes "
                                    << owners.join(u' ').toStdString() << "; the program is "
                                    << quillonPid();
        if (icons.size() == 1) {
            EXPECT_EQ(icons.front().pid, quillonPid()) << "the tray's icon is not the program's";
        }
    }

    using Dictating = std::function<std::optional<DictationOutcome>(const Spoken&)>;
    Dictating withTheTalkKey(const std::function<void()>& beforeRelease = {})
    {
        return [this, beforeRelease](const Spoken& spoken) {
            return dictate(spoken, TalkKey::held, beforeRelease);
        };
    }

    // One dictation into the field of the application, read back through it, with what the user
    // sees of it.
    void dictateInto(OtherApplication& application, const Field& field, const QString& text,
                     const Dictating& dictating)
    {
        application.refocus();
        field.clear();
        const std::optional<DictationOutcome> outcome = dictating({text});
        ASSERT_TRUE(outcome) << "the dictation left no record: " << quillonErrors().toStdString();
        const std::optional<QString> read = readBack(field, field.expected(text));
        EXPECT_EQ(read.value_or(QStringLiteral("<unreadable>")).toStdString(),
                  field.expected(text).toStdString())
            << "the text did not land exactly once where the user was typing; the session: "
            << QJsonDocument(outcome->diagnostics).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_FALSE(outcome->transcribeError) << outcome->transcribeError->toStdString();
        const QString pill = outcome->pillReadings.join(QStringLiteral(" | "));
        EXPECT_TRUE(pill.contains(QStringLiteral("Pasted into")) ||
                    pill.contains(QStringLiteral("be checked")))
            << "the pill said: " << pill.toStdString();
        for (const QString& failure : failureWords() + QStringList{QStringLiteral("Copied")})
            EXPECT_FALSE(pill.contains(failure)) << "the pill said: " << pill.toStdString();
    }
    void dictateInto(OtherApplication& application, const Field& field, const QString& text)
    {
        dictateInto(application, field, text, withTheTalkKey());
    }

    // Opens the tray icon's menu with a click and chooses its first entry with the keyboard, as
    // a user does: "Start dictation" while idle, "Stop dictation" while recording.
    void chooseFirstTrayEntry()
    {
        const std::vector<TrayIcon> icons = trayIcons();
        ASSERT_EQ(icons.size(), 1u) << "the tray holds no single icon to click";
        const qsizetype before = visibleWindowsOf(quillonPid()).size();
        clickAt(icons.front().place);
        ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(quillonPid()).size() > before; },
                              kControlLimitMs))
            << "the tray icon's menu did not open at a click";
        pressChord({kDownArrow});
        pressChord({keycode::kReturnKey});
    }

    // The program's main window, where its settings are; empty while it shows none.
    QString mainWindow() const { return windowOfTheProgram(QStringLiteral("^Quillon$")); }
    // The onboarding's window; empty while it shows none.
    QString onboardingWindow() const
    {
        return windowOfTheProgram(u'^' + literally(L(QStringLiteral("onb.windowTitle"))) + u'$');
    }
    // The pattern that matches the text as it is: each sign that is neither a letter, a digit
    // nor a space in a bracket of its own.
    static QString literally(const QString& text)
    {
        QString pattern;
        for (const QChar c : text)
            pattern +=
                c.isLetterOrNumber() || c == u' ' ? QString(c) : QString(u'[' + QString(c) + u']');
        return pattern;
    }
    QString windowOfTheProgram(const QString& namePattern) const
    {
        const QStringList windows = visibleWindowsOf(quillonPid(), namePattern);
        return windows.isEmpty() ? QString() : windows.first();
    }
    Window theMainWindow() const
    {
        return [this] { return mainWindow(); };
    }
    Window theOnboarding() const
    {
        return [this] { return onboardingWindow(); };
    }

    static QString shownIn(const Window& window, Reading reading = Reading::everyScript)
    {
        QStringList shown;
        for (const ShownLine& line : linesShownIn(window(), reading))
            shown << line.text;
        return shown.join(QStringLiteral(" | "));
    }
    QString shownInMainWindow(Reading reading = Reading::everyScript) const
    {
        return shownIn(theMainWindow(), reading);
    }

    // Waits for the window to show the words, and clicks them.
    static void clickWordsIn(const Window& window, const QString& words)
    {
        std::optional<QRect> place;
        waitUntil(
            [&] {
                place = placeOfWords(window(), words);
                return place.has_value();
            },
            kControlLimitMs);
        ASSERT_TRUE(place) << "the window shows no \"" << words.toStdString()
                           << "\"; it shows: " << shownIn(window).toStdString();
        clickAt(*place);
    }
    void clickWords(const QString& words) { clickWordsIn(theMainWindow(), words); }

    // Whether the window shows the words, on one line or wrapped over the next ones, read whole
    // or a column at a time.
    static bool windowShows(const Window& window, const QString& words, int limitMs,
                            Reading reading = Reading::everyScript)
    {
        return waitUntil(
            [&] {
                return holds({.text = shownIn(window, reading).remove(QStringLiteral(" | "))},
                             words) ||
                       showsInAColumn(window(), words, reading);
            },
            limitMs);
    }
    bool mainWindowShows(const QString& words, Reading reading = Reading::everyScript) const
    {
        return windowShows(theMainWindow(), words, kControlLimitMs, reading);
    }

    // The window shows the words of the page, and no failure.
    static void expectPage(const Window& window, const QString& words)
    {
        EXPECT_TRUE(windowShows(window, words, kPageLimitMs))
            << "the window does not show \"" << words.toStdString()
            << "\"; it shows: " << shownIn(window).toStdString();
        const QString shown = shownIn(window);
        for (const QString& failure : failureWords())
            EXPECT_FALSE(shown.contains(failure)) << "the window shows: " << shown.toStdString();
    }

    // The onboarding's Continue, clicked again while it leads nowhere (it is enabled once the
    // page's check is done), until the next page shows its words.
    void continueTo(const QString& words)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            ASSERT_NO_FATAL_FAILURE(
                clickWordsIn(theOnboarding(), L(QStringLiteral("onb.continue"))));
            if (windowShows(theOnboarding(), words, kControlLimitMs))
                break;
        } while (clock.elapsed() < kPageLimitMs);
        expectPage(theOnboarding(), words);
    }

    // The sign-in in the user's browser, started from one of the program's windows: Chromium
    // follows the sign-in page to the program's address, asks before it hands that to the
    // desktop's opener, and the user lets it.
    void signInThroughTheBrowser(const Window& window)
    {
        // The user comes back to the program's window from wherever they were.
        toolOutput(QStringLiteral("xdotool"),
                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window()});
        ASSERT_NO_FATAL_FAILURE(clickWordsIn(window, L(QStringLiteral("onb.signin.google"))));
        const QString handler = QStringLiteral("Quillon");
        // The browser, started or handed the address, shows the page within seconds.
        bool allowed = m_browser.allowTheHandOver(handler, kBrowserAsksLimitMs);
        if (!allowed) {
            m_browser.enterTheAddressAgain();
            allowed = m_browser.allowTheHandOver(handler, kAppStartLimitMs);
        }
        ASSERT_TRUE(allowed) << "Chromium did not ask to open the program's address; it shows: "
                             << m_browser.lastShown().toStdString()
                             << "; the program's errors: " << quillonErrors().toStdString();
    }

    // The consent question, answered yes with the Return key, as its default button has it: the
    // desktop's dialog draws its buttons' words too small to be read off the screen.
    void consentToAccessibility()
    {
        const QString title = u'^' + literally(L(QStringLiteral("onb.ax.consentTitle"))) + u'$';
        QString question;
        ASSERT_TRUE(waitUntil(
            [&] {
                question = windowOfTheProgram(title);
                return !question.isEmpty() && activeWindow() == question;
            },
            kPageLimitMs))
            << "the accessibility question did not show with the keyboard";
        pressChord({keycode::kReturnKey});
        EXPECT_TRUE(waitUntil([&] { return windowOfTheProgram(title).isEmpty(); }, kPageLimitMs))
            << "the accessibility question stayed";
    }

    // Whether the application's windows show on the accessibility bus, as those of an
    // application started while the desktop's accessibility is on do.
    bool onTheAccessibilityBus(qint64 pid)
    {
        const auto windows =
            m_atspi.copyAttribute(m_atspi.application(pid), QStringLiteral("AXChildren"));
        const auto* list =
            windows.ok() ? platform::valueAs<platform::AXElementList>(windows.value) : nullptr;
        return list && !list->isEmpty();
    }

    // The program's stored setting, as its settings file has it now.
    QString storedSetting(const QString& key) const
    {
        QFile file(QDir(homePath()).filePath(QStringLiteral(".config/quillon/quillon.mac.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object()[key].toString();
    }

    bool storedSettingBecomes(const QString& key, const QString& value) const
    {
        return waitUntil([&] { return storedSetting(key) == value; }, kSettingLimitMs);
    }

    // Chooses the interface language in the General page's picker, which shows the language in
    // use: a click opens its list, the keyboard walks it from the top (the automatic choice, a
    // divider, then the languages in their table's order).
    void chooseInterfaceLanguage(const QString& shown, const QString& code)
    {
        const std::vector<UILanguage>& languages = supportedUILanguages();
        const auto at = std::find_if(languages.begin(), languages.end(),
                                     [&](const UILanguage& l) { return l.code == code; });
        ASSERT_NE(at, languages.end());
        const qsizetype before = visibleWindowsOf(quillonPid()).size();
        ASSERT_NO_FATAL_FAILURE(clickWords(shown));
        ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(quillonPid()).size() > before; },
                              kControlLimitMs))
            << "the picker's list did not open";
        pressChord({kHome});
        for (auto steps = at - languages.begin() + 1; steps > 0; --steps)
            pressChord({kDownArrow});
        pressChord({keycode::kReturnKey});
        EXPECT_TRUE(storedSettingBecomes(QStringLiteral("uiLanguage"), code))
            << "the chosen interface language is "
            << storedSetting(QStringLiteral("uiLanguage")).toStdString();
    }

    // In the main window's settings, as a user changes them: the interface language to Chinese
    // and back to English, then the appearance to dark.
    void changeTheLanguageAndTheAppearance()
    {
        ASSERT_NO_FATAL_FAILURE(clickWords(L(QStringLiteral("main.sidebar.settings"))));
        const StringTable chinese = loadStrings(QStringLiteral("zh-Hans"));
        // The picker's field is narrower than the automatic choice's name.
        const QString automatic = L(QStringLiteral("menu.uiLanguageAuto")).section(u' ', 0, 0);
        ASSERT_NO_FATAL_FAILURE(chooseInterfaceLanguage(automatic, QStringLiteral("zh-Hans")));
        EXPECT_TRUE(mainWindowShows(chinese.value(QStringLiteral("menu.uiLanguage")),
                                    Reading::simplifiedChinese))
            << "the settings window did not change to Chinese; it shows: "
            << shownInMainWindow(Reading::simplifiedChinese).toStdString();
        ASSERT_NO_FATAL_FAILURE(
            chooseInterfaceLanguage(QStringLiteral("简体中文"), QStringLiteral("en")));
        EXPECT_TRUE(mainWindowShows(L(QStringLiteral("menu.uiLanguage"))))
            << "the settings window did not change back to English; it shows: "
            << shownInMainWindow().toStdString();
        ASSERT_NO_FATAL_FAILURE(clickWords(L(QStringLiteral("main.general.appearanceDark"))));
        EXPECT_TRUE(storedSettingBecomes(QStringLiteral("appearance"), QStringLiteral("dark")))
            << "the chosen appearance is "
            << storedSetting(QStringLiteral("appearance")).toStdString();
        const QString window = mainWindow();
        ASSERT_FALSE(window.isEmpty()) << "the settings window went away";
        int gray = -1;
        EXPECT_TRUE(waitUntil(
            [&] {
                gray = meanGray(window);
                return gray >= 0 && gray < kDarkestLightGray;
            },
            kSettingLimitMs))
            << "the settings window does not look dark: its mean gray is " << gray;
    }

    // How light the window looks on the screen, 0 to 255.
    static int meanGray(const QString& window)
    {
        const QImage shot = screenArea(windowGeometry(window));
        if (shot.isNull())
            return -1;
        qint64 sum = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                sum += qGray(shot.pixel(x, y));
        return int(sum / (qint64(shot.width()) * shot.height()));
    }

    // The processes of this program that run for this test's user (its home).
    QList<qint64> programsOfThisUser() const
    {
        return processesOfHome(QStringLiteral(QUILLON_EXECUTABLE), homePath());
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

    // The whole of what the terminal's program received all day.
    QString receivedBy(const QString& terminal) const
    {
        QFile received(scratchPath(QStringLiteral("received-") + terminal));
        return received.open(QIODevice::ReadOnly) ? QString::fromUtf8(received.readAll())
                                                  : QStringLiteral("<unreadable>");
    }

    UsersBrowser m_browser{homePath()};
    QElapsedTimer m_day;
    std::vector<std::pair<std::string, qint64>> m_steps;
    platform::AtspiAccessibility m_atspi;
};

TEST_F(UserDay, OneProgramFromMorningToEvening)
{
    m_day.start();
    step("the program starts from nothing, at the welcome page", [&] {
        ASSERT_NO_FATAL_FAILURE(startQuillon());
        expectPage(theOnboarding(), L(QStringLiteral("onb.welcome.title")));
    });
    ASSERT_FALSE(HasFatalFailure());

    step("Get started, then the sign-in through Chromium", [&] {
        ASSERT_NO_FATAL_FAILURE(clickWordsIn(theOnboarding(), L(QStringLiteral("onb.start"))));
        ASSERT_NO_FATAL_FAILURE(signInThroughTheBrowser(theOnboarding()));
        expectPage(theOnboarding(), L(QStringLiteral("onb.signin.done")));
    });
    ASSERT_FALSE(HasFatalFailure());

    step("the microphone, then the accessibility consent given", [&] {
        ASSERT_NO_FATAL_FAILURE(continueTo(L(QStringLiteral("onb.mic.title"))));
        expectPage(theOnboarding(), L(QStringLiteral("onb.granted")));
        ASSERT_NO_FATAL_FAILURE(continueTo(L(QStringLiteral("onb.ax.button"))));
        ASSERT_NO_FATAL_FAILURE(clickWordsIn(theOnboarding(), L(QStringLiteral("onb.ax.button"))));
        ASSERT_NO_FATAL_FAILURE(consentToAccessibility());
        expectPage(theOnboarding(), L(QStringLiteral("onb.granted")));
    });
    ASSERT_FALSE(HasFatalFailure());

    step("the screen and the languages, then a practice dictation", [&] {
        ASSERT_NO_FATAL_FAILURE(continueTo(L(QStringLiteral("onb.screen.title"))));
        ASSERT_NO_FATAL_FAILURE(continueTo(L(QStringLiteral("onb.lang.spoken"))));
        ASSERT_NO_FATAL_FAILURE(continueTo(L(QStringLiteral("onb.dict.sayLabel"))));
        const std::optional<DictationOutcome> practice =
            dictate({L(QStringLiteral("onb.dict.say"))});
        ASSERT_TRUE(practice) << "the practice dictation left no record: "
                              << quillonErrors().toStdString();
        EXPECT_FALSE(practice->transcribeError) << practice->transcribeError->toStdString();
        expectPage(theOnboarding(), L(QStringLiteral("onb.dict.holdDone")));
    });
    ASSERT_FALSE(HasFatalFailure());

    step("the pointing and the try pages, then the onboarding's end", [&] {
        ASSERT_NO_FATAL_FAILURE(continueTo(L(QStringLiteral("onb.point.ways"))));
        ASSERT_NO_FATAL_FAILURE(continueTo(L(QStringLiteral("onb.try.title"))));
        ASSERT_NO_FATAL_FAILURE(clickWordsIn(theOnboarding(), L(QStringLiteral("onb.skip"))));
        EXPECT_TRUE(waitUntil([&] { return onboardingWindow().isEmpty(); }, kPageLimitMs))
            << "the onboarding's window stayed; it shows: "
            << shownIn(theOnboarding()).toStdString();
    });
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
        dictateInto(mousepad, *notes, QStringLiteral("Call the bank tomorrow. Ask about the card."),
                    withTheTalkKey([&] {
                        stall = std::make_unique<SoundServerStall>();
                        ASSERT_TRUE(stall->stalled())
                            << "the desktop's sound server could not be stopped";
                        resumer = std::thread([&stall] {
                            std::this_thread::sleep_for(kStall);
                            stall->resume();
                        });
                    }));
        // The program went on with the dictation while the server was still stopped.
        EXPECT_TRUE(stall && !stall->resumed())
            << "the dictation's outcome came only once the sound server was back";
        if (resumer.joinable())
            resumer.join();
    });

    step("a dictation started and stopped from the tray icon's menu", [&] {
        dictateInto(mousepad, *notes, QStringLiteral("Pick up the parcel at five. Then call home."),
                    [this](const Spoken& spoken) {
                        return dictateBy(spoken, {.start = [this] { chooseFirstTrayEntry(); },
                                                  .stop = [this] { chooseFirstTrayEntry(); }});
                    });
    });

    OtherApplication xfceTerminal;
    std::optional<Field> secondTerminal;
    step("xfce4-terminal opened, after the consent turned the desktop's accessibility on", [&] {
        secondTerminal = terminalField(xfceTerminal, QStringLiteral("xfce4-terminal"),
                                       {QStringLiteral("-x")});
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitUntil([&] { return onTheAccessibilityBus(xfceTerminal.pid()); },
                              kControlLimitMs))
            << "xfce4-terminal, opened after the switch came on, is not on the accessibility bus";
        dictateInto(xfceTerminal, *secondTerminal, QStringLiteral("The release notes are ready. Read them."));
    });
    ASSERT_FALSE(HasFatalFailure());

    OtherApplication featherpad;
    step("FeatherPad opened in the afternoon, a dictation into it", [&] {
        const Field field = editorField(featherpad, QStringLiteral("featherpad"),
                                        FinalLineBreak::added);
        ASSERT_FALSE(HasFatalFailure());
        dictateInto(featherpad, field, QStringLiteral("Buy milk and bread. Walk the dog."));
    });

    step("the backend taken away during a dictation, then brought back", [&] {
        ASSERT_TRUE(setBackend(Backend::away)) << "the mock backend did not go away";
        xterm.refocus();
        const std::optional<DictationOutcome> lost =
            dictate({QStringLiteral("Book the train for Tuesday. Window seat.")});
        ASSERT_TRUE(setBackend(Backend::back)) << "the mock backend did not come back";
        ASSERT_TRUE(lost) << "the dictation during the outage left no record: "
                          << quillonErrors().toStdString();
        EXPECT_GT(QFileInfo(QDir(lost->sessionFolder).filePath(SessionFiles::kVideo)).size(), 0)
            << "the dictation during the outage kept no recording";
        // The pill keeps a notice to two lines: the reason alone, whole, when the whole failure
        // line would not fit them.
        const QString reason = QStringLiteral("cannot be reached");
        const QString pill = (lost->pillReadings + readPillUntil(reason, kPillWordsLimitMs))
                                 .join(QStringLiteral(" | "));
        EXPECT_TRUE(pill.contains(reason))
            << "the pill did not say that the service cannot be reached: " << pill.toStdString()
            << "; the session: "
            << QJsonDocument(lost->diagnostics).toJson(QJsonDocument::Compact).toStdString();
        dictateInto(xterm, *terminal, QStringLiteral("Back online. The train is booked."));
    });

    OtherApplication chromium;
    step("Chromium opened in the evening, a dictation into its text area", [&] {
        SCOPED_TRACE("Chromium was opened after the desktop's accessibility came on");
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

    step("in the settings window: the interface language to 简体中文 and back, the appearance "
         "to dark",
         [&] { changeTheLanguageAndTheAppearance(); });
    ASSERT_EQ(programsOfThisUser().size(), 1) << "the program did not outlive the settings";

    step("a sign-out in the account settings, and a sign-in again through Chromium", [&] {
        ASSERT_NO_FATAL_FAILURE(clickWords(L(QStringLiteral("main.page.account"))));
        ASSERT_NO_FATAL_FAILURE(clickWords(L(QStringLiteral("account.signOut"))));
        expectPage(theMainWindow(), L(QStringLiteral("account.signInTitle")));
        ASSERT_NO_FATAL_FAILURE(signInThroughTheBrowser(theMainWindow()));
        expectPage(theMainWindow(), L(QStringLiteral("account.signOut")));
    });
    ASSERT_EQ(programsOfThisUser().size(), 1) << "the program did not outlive the sign-out";

    step("after the settings and the new sign-in, a dictation into xfce4-terminal", [&] {
        dictateInto(xfceTerminal, *secondTerminal, QStringLiteral("Settings saved. Back to work."));
    });

    step("at the end of the day", [&] {
        // The terminals' programs kept every byte they received: each dictation into them, once,
        // and nothing meant for the other applications.
        EXPECT_EQ(receivedBy(QStringLiteral("xterm")).toStdString(),
                  "Good morning, the build is green.Deploy after the review. Then rest."
                  "Back online. The train is booked.");
        EXPECT_EQ(receivedBy(QStringLiteral("xfce4-terminal")).toStdString(),
                  "The release notes are ready. Read them.Settings saved. Back to work.");
    });
}

} // namespace
} // namespace quillon::testing
