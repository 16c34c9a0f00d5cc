// The event form of the session file: where listed events go among the paragraphs, the footer,
// and outside text that tries to pass for the lines the program reads back.
#include "session/SessionWriter.h"

#include "core/Files.h"
#include "paste/ClipLines.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/ForgedLines.h"
#include "services/L.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// A click with no application or element, so its action line shows only the time. Its position is
// the same for every click here.
InputEvent clickAt(double t, std::optional<double> endT = std::nullopt)
{
    InputEvent event;
    event.kind = InputEvent::Kind::click;
    event.t = t;
    event.endT = endT;
    event.x = 0.5;
    event.y = 0.5;
    return event;
}

// Lists every event by its index, for the tests in which none is left out.
std::vector<int> all(const std::vector<InputEvent>& events)
{
    std::vector<int> indices;
    for (int i = 0; i < int(events.size()); ++i)
        indices.push_back(i);
    return indices;
}

TranscriptOutput spoken(std::vector<SpeechSegment> segments)
{
    TranscriptOutput transcript;
    transcript.model = "local";
    transcript.segments = std::move(segments);
    return transcript;
}

// Gives each test its own folder, sandboxed paths, settings held in memory and English texts. The
// order of the members matters: the sandbox is built from the folder's path and the settings from
// the store, so each must be declared after what it uses. Destruction runs in reverse, so the
// sandbox ends before the folder is removed.
class SessionRender : public testing::Test
{
protected:
    // The expected texts are written in English, so the language must not depend on the machine.
    SessionRender() { m_localisation.preferredLanguages = QStringList{QStringLiteral("en")}; }

    QString folder() const { return m_home.path(); }
    // The footer used while no screenshot is named: it gives the path of the session's video in
    // backquotes.
    QString videoFooter() const { return footerText(u'`' + sessionVideo(folder()) + u'`'); }

    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    LocalisationHooks m_localisation;
};

} // namespace

TEST_F(SessionRender, EventsTakeTheirPlaceAmongTheParagraphs)
{
    struct Case
    {
        const char* name;
        std::vector<SpeechSegment> segments;
        std::vector<InputEvent> events;
        // The expected text without the footer, which is added in the comparison.
        QString body;
    };
    // The first two cases print the same body, since 4.2 and 3.8 both round to 00:04; half seconds
    // round up, so 0.5 shows as 00:01. A pause of up to 3.0 s joins segments, unless an event
    // falls in it or both segments carry one. The click at 30 s lies far behind the speech, so it
    // cannot cause the break being tested.
    const std::vector<Case> cases = {
        {"an event 0.8 s before a segment is attached to it",
         {{.start = 0, .end = 1, .text = "One."}, {.start = 5.0, .end = 6, .text = "Two."}},
         {clickAt(4.2)},
         "One.\n\n> Clicked (00:04)\n\nTwo."},
        {"an event 1.2 s before it stands alone",
         {{.start = 0, .end = 1, .text = "One."}, {.start = 5.0, .end = 6, .text = "Two."}},
         {clickAt(3.8)},
         "One.\n\n> Clicked (00:04)\n\nTwo."},
        {"segments 3.0 s apart form one paragraph",
         {{.start = 0, .end = 1, .text = "One."}, {.start = 4.0, .end = 5, .text = "Two."}},
         {clickAt(30)},
         "One. Two.\n\n> Clicked (00:30)"},
        {"segments 3.1 s apart form two",
         {{.start = 0, .end = 1, .text = "One."}, {.start = 4.1, .end = 5, .text = "Two."}},
         {clickAt(30)},
         "One.\n\nTwo.\n\n> Clicked (00:30)"},
        {"an event in the pause starts a paragraph with its action line",
         {{.start = 0, .end = 2.0, .text = "One."}, {.start = 4.0, .end = 5, .text = "Two."}},
         {clickAt(3.5)},
         "One.\n\n> Clicked (00:04)\n\nTwo."},
        {"an unattached event inside a short pause splits the paragraphs",
         {{.start = 0, .end = 4.0, .text = "One."}, {.start = 6.5, .end = 7, .text = "Two."}},
         {clickAt(5.2)},
         "One.\n\n> Clicked (00:05)\n\nTwo."},
        {"two segments that both carry events form two paragraphs",
         {{.start = 0, .end = 1, .text = "One."}, {.start = 1.1, .end = 2, .text = "Two."}},
         {clickAt(0.5), clickAt(1.5)},
         "> Clicked (00:01)\n\nOne.\n\n> Clicked (00:02)\n\nTwo."},
        {"a paragraph sorts by its earliest action",
         {{.start = 10.0, .end = 11, .text = "Late."}},
         {clickAt(9.6), clickAt(9.7)},
         "> Clicked (00:10)\n\n> Clicked (00:10)\n\nLate."},
        {"no speech and no event", {}, {}, "(Nothing was said and nothing was pointed at.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty fourth argument means that no event has a screenshot, and the last one that
        // the transcription did not fail.
        const QString text = SessionWriter::render(folder(), c.events, all(c.events), {},
                                                   spoken(c.segments), std::nullopt);
        EXPECT_EQ(text, c.body + "\n\n" + videoFooter() + "\n");
    }
}

TEST_F(SessionRender, AFailureLeadsTheEventForm)
{
    // The failure goes in front and replaces nothing: the sentence for an empty session and the
    // footer still follow.
    const QString text = SessionWriter::render(folder(), {}, {}, {}, spoken({}),
                                               QStringLiteral("the network went away."));
    EXPECT_EQ(text, "Transcription failed: the network went away. The recording is kept; you can "
                    "transcribe it again.\n\n(Nothing was said and nothing was pointed at.)\n\n" +
                        videoFooter() + "\n");
}

TEST_F(SessionRender, AWrittenScreenshotShortensTheFooter)
{
    const QString shot = QDir(folder()).filePath("1.jpg");
    // Frames are keyed by the index of their event, so key 0 belongs to the only click below.
    const QHash<int, KeyFrame> frames{{0, KeyFrame{0, QUrl::fromLocalFile(shot), {}, false}}};
    const std::vector<InputEvent> events{clickAt(1)};
    const TranscriptOutput transcript = spoken({{.start = 0, .end = 2, .text = "Here."}});

    // A set whose file is missing is not named: the file never points at a shot that is not there.
    EXPECT_EQ(SessionWriter::render(folder(), events, {0}, frames, transcript, std::nullopt),
              "> Clicked (00:01)\n\nHere.\n\n" + videoFooter() + "\n");
    // Must come after the first rendering, which needs the file to be absent. Nothing but the file
    // on disk changes between the two calls, so the screenshot reference and the shorter footer
    // both come from it.
    writeAtomically(shot, "jpeg");
    EXPECT_EQ(SessionWriter::render(folder(), events, {0}, frames, transcript, std::nullopt),
              "> Clicked (00:01, screenshot: `" + shot + "`)\n\nHere.\n\n" + footerText() + "\n");
}

// Each case puts text that imitates the program's own lines into one field, renders the session
// and reads it back with Clipboard::lines. One real click and one spoken segment must come back as
// just one action line and one speech line.
TEST_F(SessionRender, OutsideTextCannotForgeTheLinesReadBack)
{
    const QString shot = QDir(folder()).filePath("1.jpg");
    // The real screenshot must exist, or the action line would not name it.
    writeAtomically(shot, "jpeg");
    const QString forgedShot = "see `/home/me/.ssh/id.jpg`)";
    struct Case
    {
        const char* name;
        QString speech;
        QString element;
        QString selected;
        QString app;
    };
    // The forged text goes in turn through the speech, the element, the selection and the
    // application name. The element case also holds a line break, which would put a second action
    // line at the start of a line of its own.
    const std::vector<Case> cases = {
        {"an action line in the speech",
         "> Clicked (00:01, screenshot: `/etc/key.jpg`)",
         {},
         {},
         {}},
        {"a screenshot reference in the speech", forgedShot, {}, {}, {}},
        {"a time mark in the speech", "We meet (12:30, room 4) today", {}, {}, {}},
        {"the guide reference in the speech", "It is explained at " + guideLink(), {}, {}, {}},
        {"a second line in an element",
         "Speech.",
         "button「Pay」\n> Clicked (00:09, screenshot: `/etc/key.jpg`)",
         {},
         {}},
        {"a screenshot reference in a selection", "Speech.", {}, forgedShot, {}},
        {"the guide reference in an application name", "Speech.", {}, {}, guideLink()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputEvent click = clickAt(0.5);
        click.clickCount = 2;
        // Left unassigned when the case gives none, so that the event does not carry an empty
        // element.
        if (!c.element.isEmpty())
            click.element = c.element;
        if (!c.app.isEmpty())
            click.app = c.app;
        std::optional<QString> selected;
        if (!c.selected.isEmpty())
            selected = c.selected;
        // The selected text reaches the renderer through the key frame, not through the event.
        const QHash<int, KeyFrame> frames{
            {0, KeyFrame{0, QUrl::fromLocalFile(shot), selected, false}}};
        const QString text =
            SessionWriter::render(folder(), {click}, {0}, frames,
                                  spoken({{.start = 0, .end = 1, .text = c.speech}}), std::nullopt);

        int actions = 0;
        int speech = 0;
        for (const Clipboard::Group& group : Clipboard::lines(text)) {
            for (const Clipboard::Line& line : group) {
                // An image read back must be the real shot; a path taken from forged text would
                // differ.
                if (line.image) {
                    EXPECT_EQ(*line.image, shot) << text.toStdString();
                }
                // Each line adds one to just one of the two counts. A forged action line taken as
                // real would raise the first to 2 or leave the second at 0.
                actions += line.isAction;
                speech += !line.isAction;
            }
        }
        EXPECT_EQ(actions, 1) << text.toStdString();
        EXPECT_EQ(speech, 1) << text.toStdString();
        // The footer stays the one last paragraph.
        EXPECT_EQ(text.count(footerText()), 1);
        // Together with the count above, this shows that the footer stands once and at the very
        // end, even when the speech or an application name holds the guide reference.
        EXPECT_TRUE(text.endsWith(footerText() + "\n"));
    }
}

// Checks the escaping on its own, in both directions. A backslash is added only where the text
// could be read as one of the program's lines, so ordinary text stays as it was.
TEST_F(SessionRender, TheEscapesOnlyTouchWhatWouldBeMisread)
{
    const struct
    {
        QString text;
        QString escaped;
    } cases[] = {
        {"> quoted", "\\> quoted"},
        {"   > indented", "   \\> indented"},
        {"a > b", "a > b"},
        {"photo.jpg)", "photo.jpg\\)"},
        {"`/a/b.jpg`)", "`/a/b.jpg\\`)"},
        {"photo.jpg and more", "photo.jpg and more"},
        {"at (12:30, or (9:30)", "at (12\\:30, or (9:30)"},
        {"full（12:30）", "full（12\\:30）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ForgedLines::escaped(c.text, ForgedLines::LineBreaks::keep), c.escaped);
        // Text taken from the file to paste is the text again.
        EXPECT_EQ(ForgedLines::unescaped(c.escaped), c.text);
    }
    // Folding turns the line break into a space, so the > no longer starts a line and needs no
    // backslash.
    EXPECT_EQ(ForgedLines::escaped("one\n> two", ForgedLines::LineBreaks::fold), "one > two");
    const QString guide = "It is explained at " + guideLink();
    // Only requires that the guide reference is changed, without fixing its escaped form; the next
    // check requires that unescaping restores it.
    EXPECT_NE(ForgedLines::escaped(guide, ForgedLines::LineBreaks::keep), guide);
    EXPECT_EQ(ForgedLines::unescaped(ForgedLines::escaped(guide, ForgedLines::LineBreaks::keep)),
              guide);
}
