/*
 * Builds a made-up input event for a pointing action, has the session writer render it with one
 * key frame and a transcript that holds only a model name, and takes both forms of the sample from
 * that one rendering. Callers that can reuse a result go through demoSample, which renders only on
 * a miss; renderDemoSample leaves the cache alone. The cache is one unguarded static table, so its
 * users must stay on one thread.
 */
#include "onboarding/DemoSample.h"

#include "paste/ClipNotes.h"
#include "platform/Paths.h"
#include "pointing/InputEvent.h"
#include "services/L.h"
#include "session/KeyFrame.h"
#include "session/SessionWriter.h"
#include "speech/TranscriptOutput.h"

#include <QDir>
#include <QHash>
#include <QUrl>

namespace quillon::onboarding {

namespace {

const QString kApp = QStringLiteral("Quillon");
const QString kLeft = QStringLiteral("left");
constexpr double kStart = 3;
constexpr double kEnd = 4;

// The sample's folder: "…" in the data folder. Only named, never made.
QString sampleFolder()
{
    return QDir(platform::paths::dataFolder()).filePath(QStringLiteral("…"));
}

InputEvent eventOf(const LearnSeen& seen)
{
    InputEvent event;
    event.app = kApp;
    event.t = kStart;
    switch (seen.kind) {
    case LearnSeen::Kind::click:
        event.kind = InputEvent::Kind::click;
        event.x = 0.5;
        event.y = 0.6;
        event.button = kLeft;
        event.clickCount = 1;
        if (seen.button) {
            // What the input tracker writes for a push button on this desktop.
            event.element = L("onb.learn.buttonRole") + QStringLiteral("「") +
                            L("onb.learn.sampleButton") + QStringLiteral("」");
        }
        break;
    case LearnSeen::Kind::select:
        // A selection is told as a drag along one height, from x 0.4 to 0.6, and so needs an end
        // time and an end position; the selected text travels in the key frame instead.
        event.kind = InputEvent::Kind::drag;
        event.x = 0.4;
        event.y = 0.5;
        event.button = kLeft;
        event.endT = kEnd;
        event.endX = 0.6;
        event.endY = 0.5;
        break;
    case LearnSeen::Kind::clickSelect:
        event.kind = InputEvent::Kind::click;
        event.x = 0.5;
        event.y = 0.5;
        event.button = kLeft;
        // The count alone sets a multi-click apart from a plain click here: 3 stands for a triple
        // click.
        event.clickCount = seen.count;
        break;
    case LearnSeen::Kind::point:
        event.kind = InputEvent::Kind::point;
        event.x = 0.5;
        event.y = 0.5;
        event.endT = kEnd;
        break;
    }
    return event;
}

QHash<QString, DemoSample>& cache()
{
    // Being local, the table is built at the first call and not during static initialisation.
    static QHash<QString, DemoSample> samples;
    return samples;
}

} // namespace

DemoSample renderDemoSample(const LearnSeen& seen)
{
    const QString folder = sampleFolder();
    KeyFrame frame;
    frame.eventIndex = 0;
    frame.file = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("1.jpg")));
    // Only the two selecting kinds carry text; for a click or a point the frame's field stays at
    // its default.
    if (seen.kind == LearnSeen::Kind::select || seen.kind == LearnSeen::Kind::clickSelect)
        frame.selectedText = seen.text;
    TranscriptOutput transcript;
    transcript.model = QStringLiteral("demo");
    // The frame is filed under key 0, the index of the single event, and matches the eventIndex
    // set above; the three must change together.
    const QString rendered =
        SessionWriter::render(folder, {eventOf(seen)}, {0}, {{0, frame}}, transcript, std::nullopt,
                              SessionWriter::ShotNames::everyKeyFrame);
    QString agent = Clipboard::dropGuideFooter(rendered.trimmed());
    // The home path is shortened in the agent's text only. The paste lines below are read from the
    // untouched rendering, with its full path and its footer.
    agent.replace(QDir::homePath(), QStringLiteral("~"));
    return {agent, Clipboard::lines(rendered)};
}

const DemoSample& demoSample(const LearnSeen& seen)
{
    // The control character keeps the language and the description from running into each other,
    // so that two different pairs do not form the same key.
    const QString key = currentUILanguage() + QChar(0x0001) + seen.description();
    QHash<QString, DemoSample>& samples = cache();
    if (const auto found = samples.constFind(key); found != samples.constEnd())
        return *found;
    // Checked on a miss only, before the insertion: with 16 held the new sample makes 17, with 17
    // held the table is emptied first and then holds 1.
    if (samples.size() > kMostCachedBeforeEmptying)
        samples.clear();
    // The reference points into the table, and a later miss may move or clear the entries, so a
    // caller that keeps the sample must copy it.
    return *samples.insert(key, renderDemoSample(seen));
}

int demoSampleCacheSize()
{
    return int(cache().size());
}

std::vector<LearnSeen> demoSizingKinds()
{
    // Which of the two texts is longer depends on the language, so each is measured both as a drag
    // and as a triple click.
    const QString doSelect = L("onb.learn.doSelect");
    const QString allDone = L("onb.learn.allDone");
    constexpr int kTriple = 3;
    return {LearnSeen::point(),
            LearnSeen::click(true),
            LearnSeen::select(doSelect),
            LearnSeen::select(allDone),
            LearnSeen::clickSelect(kTriple, doSelect),
            LearnSeen::clickSelect(kTriple, allDone)};
}

} // namespace quillon::onboarding
