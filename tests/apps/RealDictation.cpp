/*
 * Drives the real program from outside, through processes, key events, files and screen pixels.
 * startQuillon() prepares the speech file, the script and the settings, starts the mock services,
 * passes the addresses they print into the program's environment and launches it in a temporary
 * home. A dictation then rewrites the script, starts a recording, plays the speech once the new
 * session's sound journal exists, ends the recording and waits for the diagnostics file of a
 * session folder that was not there before. The pill is read by finding its window, copying that
 * part of the screen and running text recognition on it.
 */
#include "tests/apps/RealDictation.h"

#include "core/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/TextRecognition.h"
#include "recording/SoundJournal.h"
#include "services/SessionFiles.h"
#include "tests/support/EventLoopWaits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quillon::testing {

namespace {

// The limit of a single wait, not of a whole helper: toolOutput() may spend it once waiting for
// the tool and once more after killing it.
constexpr int kToolLimitMs = 10'000;
// The talk key is held a moment before the speech starts (from the recording's origin) and after
// it ends, as a person does.
constexpr int kHoldBeforeSpeechMs = 500;
constexpr int kHoldAfterSpeechMs = 500;
// The pill shows its outcome ("Pasted into …" for 2.5 s, or "Copied") about when the record is
// written, later on a loaded machine: it is read until it says one of them.
constexpr int kPillReadLimitMs = 10'000;
// Between two readings the program gets the processor: recognition is heavy.
constexpr int kPillReadPauseMs = 150;
// An unchecked paste's notice ends its sentence "… could not be checked", the line breaking
// anywhere before its last words.
const QStringList kOutcomeWords = {QStringLiteral("Pasted into"), QStringLiteral("be checked"),
                                   QStringLiteral("Copied")};
// The cropped pill is enlarged by this factor before recognition, so a crop of 120 by 20 pixels is
// read at 240 by 40.
constexpr int kPillScale = 2;
// The pill is up a moment before the program listens to the talk key.
constexpr int kSettleAfterStartMs = 1'000;
// The same sound is played in each dictation; what changes from one to the next is the script that
// dictateBy() writes.
const QString kSpokenWords = QStringLiteral("please move the meeting to friday at noon");

// The environment lines the mock services print: "export NAME=VALUE".
std::optional<std::vector<std::pair<QString, QString>>> readExports(QProcess& services)
{
    // Exactly three exports are expected. If the mock services print another number, change both
    // the loop's bound and the final check, or startQuillon() fails.
    std::vector<std::pair<QString, QString>> exports;
    // "export SOME_NAME=abc" gives "SOME_NAME" and "abc". A name with a digit or a value with a
    // space does not match, and such a line is skipped.
    static const QRegularExpression line(QStringLiteral("^export ([A-Z_]+)=(\\S+)$"));
    QElapsedTimer clock;
    clock.start();
    while (exports.size() < 3 && clock.elapsed() < kAppStartLimitMs) {
        // Buffered lines are looked for first, because waitForReadyRead() waits for new data and
        // could time out while a complete line is already there. A time-out or the end of the
        // services gives none.
        if (!services.canReadLine() && !services.waitForReadyRead(kToolLimitMs))
            return std::nullopt;
        while (services.canReadLine()) {
            const QRegularExpressionMatch match =
                line.match(QString::fromUtf8(services.readLine()).trimmed());
            if (match.hasMatch())
                exports.emplace_back(match.captured(1), match.captured(2));
        }
    }
    return exports.size() == 3 ? std::optional(exports) : std::nullopt;
}

// A file that is missing or holds no JSON object gives an empty object, so a lookup in it yields
// an undefined value and callers need no separate error path.
QJsonObject readJsonObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The part of the image that shows something: the pill's words and symbols, lighter than its
// dark capsule, with a margin. Recognition of that part alone is fast.
QImage lightPart(const QImage& image)
{
    // The comparison is strict: a grey value of 96 still counts as background, 97 as light.
    constexpr int kLight = 96;
    constexpr int kMargin = 6;
    // Grows to the bounding box of the light pixels. With light pixels at (10, 5) and (40, 12) it
    // is 31 by 8, and the margin makes the copied part 43 by 20.
    QRect light;
    for (int y = 0; y < image.height(); ++y) {
        // Reading the line as QRgb needs an image of 32 bits per pixel, which is what screenArea()
        // delivers.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) > kLight)
                light |= QRect(x, y, 1, 1);
        }
    }
    // The margin may reach beyond the image; copy() fills that part with zero pixels. An image
    // without light pixels gives a null image, which readPill() takes as nothing to read.
    return light.isEmpty() ? QImage()
                           : image.copy(light.adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

} // namespace

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(). When opening or
    // writing fails, the chain stops before the commit and the previous contents stay.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString toolOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started, so a missing tool gives an empty string as
    // a time-out does.
    if (!process.waitForFinished(kToolLimitMs)) {
        process.kill();
        // Collects the killed process before the QProcess goes out of scope.
        process.waitForFinished(kToolLimitMs);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// From xwininfo.
QRect windowGeometry(const QString& window)
{
    // Without a window xwininfo would wait for the user to click one.
    if (window.isEmpty())
        return {};
    const QString info = toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    // Finds "label: number" in the text, so "Width: 320" gives 320 and a negative position keeps
    // its sign. A label that is not found gives 0; for a window that has gone the rectangle is
    // thus empty, which readPill() checks.
    auto number = [&](const char* label) {
        const QRegularExpressionMatch match =
            QRegularExpression(QString::fromLatin1(label) + QStringLiteral(R"(:\s+(-?\d+))"))
                .match(info);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height")};
}

// The rectangle must be non-empty and lie within the screen: XGetImage() otherwise raises an X
// error, and Xlib's default handler for those ends the process.
QImage screenArea(const QRect& area)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    QImage image;
    if (XImage* shot =
            XGetImage(display, DefaultRootWindow(display), area.x(), area.y(),
                      unsigned(area.width()), unsigned(area.height()), AllPlanes, ZPixmap)) {
        if (shot->bits_per_pixel == 32) {
            // This image only borrows the pixels of the XImage. The deep copy has to be made
            // before XDestroyImage() frees them.
            const QImage view(reinterpret_cast<const uchar*>(shot->data), shot->width, shot->height,
                              shot->bytes_per_line, QImage::Format_RGB32);
            image = view.copy();
        }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

QStringList visibleWindowsOf(qint64 pid, const QString& namePattern)
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(pid)};
    // xdotool matches any of its conditions unless told to match them all.
    if (!namePattern.isEmpty())
        arguments << QStringLiteral("--all") << QStringLiteral("--name") << namePattern;
    // xdotool prints one window id per line. Skipping empty parts makes "no window" an empty list
    // rather than a list with one empty id.
    return toolOutput(QStringLiteral("xdotool"), arguments).split(u'\n', Qt::SkipEmptyParts);
}

QList<qint64> processesOfHome(const QString& executable, const QString& home)
{
    QList<qint64> found;
    // Both sides are resolved to canonical paths, so an executable reached through a symbolic link
    // still equals the target of /proc/<pid>/exe.
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    // The entries of environ are separated by NUL bytes and compared whole: "HOME=/tmp/a" does not
    // match a process whose home is "/tmp/ab".
    const QByteArray ours = "HOME=" + home.toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric ||
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != wanted)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(ours))
            found.append(pid);
    }
    return found;
}

QProcessEnvironment userEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test's own main puts its Qt on the offscreen platform when nothing chose one.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

RealDictation::RealDictation()
{
    // Standard output is parsed line by line for exports and confirmations, so error output must
    // not be mixed into it.
    m_services.setProcessChannelMode(QProcess::SeparateChannels);
    m_quillon.setProcessChannelMode(QProcess::SeparateChannels);
}

RealDictation::~RealDictation()
{
    // The program is ended before the services it talks to. Both have ended before the members are
    // destroyed, so the temporary folders are not removed under a running process.
    for (QProcess* process : {&m_quillon, &m_services}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(kToolLimitMs)) {
            process->kill();
            process->waitForFinished(kToolLimitMs);
        }
    }
}

void RealDictation::startQuillon()
{
    // A fatal assertion returns from this function only; a caller has to check for it, as with
    // ASSERT_NO_FATAL_FAILURE, before going on.
    ASSERT_TRUE(m_home.isValid() && m_scratch.isValid());
    ASSERT_TRUE(m_keyboard.ok()) << "no keyboard device on the display";
    m_speech = scratchPath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(
        runOutside(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), m_speech, kSpokenWords}));
    // An empty script stands in until dictateBy() writes the first real one, since the services
    // get the file's path at their start.
    ASSERT_TRUE(writeFile(scratchPath(QStringLiteral("script.json")), "{}"));

    m_services.start(QStringLiteral(QUILLON_MOCK_SERVICES),
                     {scratchPath(QStringLiteral("script.json"))});
    ASSERT_TRUE(m_services.waitForStarted(kToolLimitMs));
    const auto exports = readExports(m_services);
    ASSERT_TRUE(exports) << "the mock services did not say where they listen: "
                         << m_services.readAllStandardError().toStdString();

    // Has to happen before the launch. Without starting settings no file is made, and the program
    // finds an untouched home.
    if (const std::optional<QByteArray> settings = startingSettings()) {
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral(".config/quillon")));
        ASSERT_TRUE(writeFile(m_home.filePath(QStringLiteral(".config/quillon/quillon.mac.json")),
                              *settings));
    }
    QProcessEnvironment environment = userEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    // Variables inherited from the test's own environment are dropped: the XDG ones could point
    // the program to folders outside the temporary home.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "QUILLON_PLATFORM", "QUILLON_DIRECT"})
        environment.remove(QString::fromLatin1(name));
    // Inserted after the removals, so a value the services export stands even where the test's
    // environment had the same name.
    for (const auto& [name, value] : *exports)
        environment.insert(name, value);
    // The environment stays with the process object, which is how startQuillonAgain() and
    // startAgain() come to use the same home and services.
    m_quillon.setProcessEnvironment(environment);
    launchQuillon();
}

void RealDictation::startQuillonAgain(Until until)
{
    ASSERT_TRUE(waitUntil([&] { return m_quillon.state() == QProcess::NotRunning; }, kToolLimitMs))
        << "the program still runs";
    // Called for its effect: it moves the ended run's error output into m_errors, so later failure
    // messages show both runs.
    quillonErrors();
    launchQuillon(until);
}

void RealDictation::launchQuillon(Until until)
{
    m_quillon.start(QStringLiteral(QUILLON_EXECUTABLE), {});
    ASSERT_TRUE(m_quillon.waitForStarted(kToolLimitMs));
    if (until == Until::started)
        return;
    const bool up = waitUntil(
        [&] {
            // The title pattern is anchored at both ends, so another window of the program with a
            // longer title does not count as the pill.
            return m_quillon.state() == QProcess::Running &&
                   !visibleWindowsOf(m_quillon.processId(), QStringLiteral("^Quillon pill$"))
                        .isEmpty();
        },
        kAppStartLimitMs);
    ASSERT_TRUE(up) << "the program's pill did not show: " << quillonErrors().toStdString();
    runEventLoopFor(kSettleAfterStartMs);
}

std::optional<QByteArray> RealDictation::startingSettings() const
{
    // A user of the program who went through the onboarding (whose window would otherwise take
    // the focus at the first start) and left the desktop's accessibility switch off, as this
    // desktop has it, having answered the question about it already; signed out, the account
    // would refuse the start.
    return R"({"featureAccount": false, "onboardingDone": true, "askedAccessibility": true})";
}

std::optional<int> RealDictation::startAgain(const QStringList& arguments)
{
    QProcess again;
    // This process writes straight to the test's own output; what it prints does not appear in
    // quillonErrors().
    again.setProcessChannelMode(QProcess::ForwardedChannels);
    again.setProcessEnvironment(m_quillon.processEnvironment());
    again.start(QStringLiteral(QUILLON_EXECUTABLE), arguments);
    if (!again.waitForStarted(kToolLimitMs))
        return std::nullopt;
    if (!waitUntil([&] { return again.state() == QProcess::NotRunning; }, kAppStartLimitMs)) {
        again.kill();
        again.waitForFinished(kToolLimitMs);
        return std::nullopt;
    }
    // A crash gives none as well, just like a start that failed or ran past the deadline; an exit
    // code is returned only for a normal exit.
    return again.exitStatus() == QProcess::NormalExit ? std::optional(again.exitCode())
                                                      : std::nullopt;
}

QStringList RealDictation::readPillUntil(const QString& words, int limitMs)
{
    QStringList readings;
    // The wait's result is dropped on purpose: after the deadline the caller still gets the
    // readings so far and can tell from them whether the words came.
    waitUntil(
        [&] {
            const QString reading = readPill();
            if (!reading.isEmpty() && !readings.contains(reading))
                readings.append(reading);
            return reading.contains(words);
        },
        limitMs);
    return readings;
}

bool RealDictation::setBackend(Backend state)
{
    // The services confirm a command by printing the same words, so one string serves as both the
    // request and the awaited answer.
    const QByteArray command = state == Backend::away ? "backend away" : "backend back";
    return m_services.write(command + '\n') >= 0 && servicesSaid(command, kToolLimitMs);
}

bool RealDictation::servicesSaid(const QByteArray& line, int limitMs)
{
    return waitUntil(
        [&] {
            // Lines read on the way to the wanted one are consumed. If "a" and then "b" were
            // printed, asking for "b" first means a later call for "a" no longer finds it.
            while (m_services.canReadLine())
                if (m_services.readLine().trimmed() == line)
                    return true;
            return false;
        },
        limitMs);
}

QString RealDictation::quillonErrors()
{
    // Reading empties the process's buffer, so the text is gathered in a member and each call
    // returns everything seen so far.
    m_errors += QString::fromUtf8(m_quillon.readAllStandardError());
    return m_errors;
}

void RealDictation::pressChord(std::initializer_list<std::uint16_t> keys)
{
    // For the keys {A, B} the events are A down, B down, B up, A up.
    for (const std::uint16_t key : keys)
        m_keyboard.key(key, true);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        m_keyboard.key(*key, false);
}

QStringList RealDictation::sessionFolders() const
{
    return QDir(m_home.filePath(QStringLiteral(".quillon")))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

QString RealDictation::sessionBegunSince(const QStringList& before) const
{
    for (const QString& name : sessionFolders())
        if (!before.contains(name))
            return m_home.filePath(QStringLiteral(".quillon/") + name);
    return {};
}

std::optional<RealDictation::RecordingBegun>
RealDictation::waitForRecording(const QStringList& before) const
{
    std::optional<RecordingBegun> begun;
    waitUntil(
        [&] {
            const QString folder = sessionBegunSince(before);
            if (folder.isEmpty())
                return false;
            // The session's folder can exist before its journal can be read; until then the result
            // is an error and the wait goes on.
            const Result<SoundJournal> journal =
                SoundJournal::read(QDir(folder).filePath(SessionFiles::kSoundJournal));
            if (journal)
                begun = RecordingBegun{.folder = folder, .origin = journal->t0};
            return begun.has_value();
        },
        kDictationLimitMs);
    return begun;
}

void RealDictation::waitIntoTheRecording(double origin, double seconds)
{
    // With an origin of 100.0 and 0.5 seconds the wait ends once the clock reads 100.5; a clock
    // already past that meets the condition at the first check.
    waitUntil([&] { return currentClock().hostTime() >= origin + seconds; }, kDictationLimitMs);
}

std::optional<DictationOutcome> RealDictation::dictate(const Spoken& spoken, TalkKey talkKey,
                                                      const std::function<void()>& beforeRelease)
{
    const bool tapped = talkKey == TalkKey::tapped;
    // Held, the key goes down at the start and up at the stop. Tapped, it goes down and up at both
    // ends. Capturing beforeRelease by reference works because dictateBy() calls both functions
    // before it returns.
    return dictateBy(spoken, {.start =
                                  [this, tapped] {
                                      m_keyboard.key(keycode::kRightControl, true);
                                      if (tapped)
                                          m_keyboard.key(keycode::kRightControl, false);
                                  },
                              .stop =
                                  [this, tapped, &beforeRelease] {
                                      if (beforeRelease)
                                          beforeRelease();
                                      if (tapped)
                                          m_keyboard.key(keycode::kRightControl, true);
                                      m_keyboard.key(keycode::kRightControl, false);
                                  }});
}

std::optional<DictationOutcome> RealDictation::dictateBy(const Spoken& spoken,
                                                        const Recording& recording)
{
    const QByteArray script = QJsonDocument(QJsonObject{{"provider", "soniox"},
                                                        {"language", spoken.language},
                                                        {"text", spoken.text}})
                                  .toJson();
    if (!writeFile(scratchPath(QStringLiteral("script.json")), script))
        return std::nullopt;
    // Taken before the recording starts; otherwise the new session's folder would count as an old
    // one and never be found.
    const QStringList before = sessionFolders();

    recording.start();
    // Without a recording the outcome tells what went wrong; the speech plays all the same.
    if (const std::optional<RecordingBegun> begun = waitForRecording(before))
        waitIntoTheRecording(begun->origin, kHoldBeforeSpeechMs / 1000.0);
    const bool played =
        runOutside(QStringLiteral("paplay"),
                   {QStringLiteral("-d"), qEnvironmentVariable("QUILLON_TEST_SINK"), m_speech});
    runEventLoopFor(kHoldAfterSpeechMs);
    // Runs even when the speech could not be played, so the talk key is not left down; only
    // afterwards is that failure returned.
    recording.stop();
    if (!played)
        return std::nullopt;

    QStringList pillReadings;
    const auto readPillOnce = [&] {
        const QString reading = readPill();
        if (!reading.isEmpty() && !pillReadings.contains(reading))
            pillReadings.append(reading);
        return reading;
    };
    QString folder;
    // The pill is read while the record is awaited too: on a loaded machine its outcome can come
    // and go before the record is written.
    const bool recorded = waitUntil(
        [&] {
            readPillOnce();
            for (const QString& name : sessionFolders()) {
                const QDir session(m_home.filePath(QStringLiteral(".quillon/") + name));
                // A new folder alone is not enough: the dictation counts as recorded once its
                // diagnostics file exists.
                if (!before.contains(name) && session.exists(SessionFiles::kDiagnostics)) {
                    folder = session.path();
                    return true;
                }
            }
            return false;
        },
        kDictationLimitMs);
    if (!recorded)
        return std::nullopt;

    QElapsedTimer shown;
    shown.start();
    // Looks through the readings gathered so far, not just the latest, so an outcome seen while
    // the record was awaited ends the loop below before its first turn.
    const auto outcomeShown = [&] {
        const QString read = pillReadings.join(u' ');
        return std::any_of(kOutcomeWords.begin(), kOutcomeWords.end(),
                           [&](const QString& word) { return read.contains(word); });
    };
    // Running out of time here is no failure: the outcome is returned with whatever was read, and
    // the test judges the readings.
    while (!outcomeShown() && shown.elapsed() < kPillReadLimitMs) {
        readPillOnce();
        runEventLoopFor(kPillReadPauseMs);
    }
    DictationOutcome outcome{.sessionFolder = folder, .pillReadings = pillReadings};
    outcome.diagnostics = readJsonObject(QDir(folder).filePath(SessionFiles::kDiagnostics));
    const QJsonValue error =
        readJsonObject(QDir(folder).filePath(SessionFiles::kTranscript))["transcribeError"];
    // A transcript that is missing, or whose error is not a string, leaves the field without a
    // value.
    if (error.isString())
        outcome.transcribeError = error.toString();
    return outcome;
}

// The pill as the screen shows it, read with text recognition.
QString RealDictation::readPill()
{
    const QStringList pills =
        visibleWindowsOf(m_quillon.processId(), QStringLiteral("^Quillon pill$"));
    if (pills.isEmpty())
        return {};
    // Any step that finds nothing, be it the window, its place or light pixels, ends in an empty
    // string, which the callers do not record as a reading.
    const QRect place = windowGeometry(pills.first());
    const QImage shot = place.isEmpty() ? QImage() : lightPart(screenArea(place));
    if (shot.isNull())
        return {};
    QStringList words;
    for (const platform::RecognizedLine& line : platform::recognizeTextLines(
             shot.scaled(shot.size() * kPillScale, Qt::KeepAspectRatio, Qt::SmoothTransformation)))
        words << line.text.trimmed();
    return words.join(u' ').trimmed();
}

} // namespace quillon::testing
