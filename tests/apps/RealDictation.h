#pragma once
// A dictation on the headless desktop as a user makes it: the real program started as the tray
// program starts (its cloud services on loopback from the mock-services program), the talk key
// held on the keyboard, speech played into the microphone, the key let go; then what the user
// sees of the outcome: the session's record and the pill's last words, read off the screen.

#include "tests/support/HandOnKeyboard.h"

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quillon::testing {

// Each wait of the suite has this deadline at most.
inline constexpr int kAppStartLimitMs = 30'000;
inline constexpr int kDictationLimitMs = 30'000;

// What the recogniser hears in one dictation.
struct Spoken
{
    QString text;
    QString language = QStringLiteral("en");
};

// What the user was shown once the dictation ended.
struct DictationOutcome
{
    QString sessionFolder;
    // The session's diagnostics (".diag.json").
    QJsonObject diagnostics;
    // The recogniser's error in the session's transcript, if any.
    std::optional<QString> transcribeError;
    // The pill's texts as read off the screen, in turn, while the outcome showed.
    QStringList pillReadings;
};

// Writes the whole file at once (a reader sees the old bytes or the new); false when it failed.
bool writeFile(const QString& path, const QByteArray& bytes);

// Runs a program outside the test and gives its standard output; empty when it failed.
QString toolOutput(const QString& program, const QStringList& arguments);

// The environment the desktop gives a program a user starts.
QProcessEnvironment userEnvironment();

// The visible windows of a process, as X window ids, optionally only those named `name`.
QStringList visibleWindowsOf(qint64 pid, const QString& namePattern = {});

// The window's place on the screen.
QRect windowGeometry(const QString& window);

// The processes of the executable that run for the user whose home it is.
QList<qint64> processesOfHome(const QString& executable, const QString& home);

// What the screen shows in the rectangle, as a user sees it (through the compositor, where one
// runs); null when it cannot be read.
QImage screenArea(const QRect& area);

class RealDictation : public ::testing::Test
{
protected:
    RealDictation();
    ~RealDictation() override;

    // Starts the mock services and the program, and waits until its pill is up.
    void startQuillon();
    // Once the program has ended (as a user's program ends: quit, killed, crashed), starts it as
    // the user would, with the same environment, and waits until its pill is up (or only until
    // the process runs).
    enum class Until { pillShows, started };
    void startQuillonAgain(Until until = Until::pillShows);
    // Holds the talk key while the speech plays (or taps it before and after, for a hands-free
    // recording) and waits for the dictation's record; the pill's outcome is read while it shows.
    // `beforeRelease`, if given, runs after the speech, just before the key is let go.
    enum class TalkKey { held, tapped };
    std::optional<DictationOutcome> dictate(const Spoken& spoken, TalkKey talkKey = TalkKey::held,
                                            const std::function<void()>& beforeRelease = {});
    // How the user starts a recording and ends it, where the talk key is not what they use.
    struct Recording
    {
        std::function<void()> start;
        std::function<void()> stop;
    };
    // As dictate(), with the recording started and ended so.
    std::optional<DictationOutcome> dictateBy(const Spoken& spoken, const Recording& recording);

    // Presses the keys together (in order, let go in reverse) on the keyboard a user types on.
    void pressChord(std::initializer_list<std::uint16_t> keys);

    // What the pill shows, read off the screen until it says the words or the deadline passes;
    // each different reading in turn.
    QStringList readPillUntil(const QString& words, int limitMs);

    // The mock backend taken away (nothing listens on its port) and brought back on the same
    // port; false when the mock services did not confirm it.
    enum class Backend { away, back };
    bool setBackend(Backend state);
    // Whether the mock services printed the line (see mock-services) within the time.
    bool servicesSaid(const QByteArray& line, int limitMs);

    // The program's settings at its start: by default a user who went through the onboarding;
    // none at all for a user who never ran it.
    virtual std::optional<QByteArray> startingSettings() const;
    qint64 quillonPid() const { return m_quillon.processId(); }
    // Starts the program again as the user would, with the running one's environment, and
    // waits for that start to end; its exit status, none when it went on running.
    std::optional<int> startAgain(const QStringList& arguments = {});
    // The user's home the program runs in.
    QString homePath() const { return m_home.path(); }

    // A scratch folder of the test (the applications' files).
    QString scratchPath(const QString& name) const { return m_scratch.filePath(name); }
    // What the program printed on its error channel so far.
    QString quillonErrors();
    // The running program, for a test that ends its desktop under it.
    QProcess& quillonProcess() { return m_quillon; }
    // The spoken words' sound file, made by startQuillon().
    QString speechFile() const { return m_speech; }

    HandOnKeyboard m_keyboard;

    QStringList sessionFolders() const;
    // The folder of a session begun since the session folders were `before`; empty while none.
    QString sessionBegunSince(const QStringList& before) const;
    // A recording the program began: its session's folder, and its origin on the host clock.
    struct RecordingBegun
    {
        QString folder;
        double origin = 0;
    };
    // Waits until a recording begun since `before` has begun its sound journal: speech played
    // before then is not recorded, however long a loaded machine takes to begin it. None when
    // none began within the deadline.
    std::optional<RecordingBegun> waitForRecording(const QStringList& before) const;
    // Waits until the host clock is that many seconds past the recording's origin.
    static void waitIntoTheRecording(double origin, double seconds);

private:
    void launchQuillon(Until until = Until::pillShows);
    QString readPill();

    QTemporaryDir m_home;
    QTemporaryDir m_scratch;
    QProcess m_services;
    QProcess m_quillon;
    QString m_speech; // the spoken WAV file
    QString m_errors;
};

} // namespace quillon::testing
