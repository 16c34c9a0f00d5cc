// The speech of a session file as it reaches the user's field: the file's escapes against forged
// lines stay in the file, the pasteboard holds the words as spoken.

#include "paste/ClipContents.h"
#include "paste/PasteController.h"
#include "session/SessionWriter.h"
#include "tests/support/SimPasteDesktop.h"

#include "core/VirtualTime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

class PastedSessionText : public ::testing::Test
{
protected:
    VirtualTime m_time;
    quillon::testing::SimPasteDesktop m_desktop;
    std::shared_ptr<PasteController> m_controller = PasteController::make(m_desktop.board);
    QTemporaryDir m_session;

    // The pasteboard's text for an ordinary application once the session text is the result.
    QString pasted(const QString& sessionText)
    {
        m_desktop.front(QStringLiteral("org.example.notes"), 100);
        m_time.runPending();
        m_controller->set(Clipboard::contents(sessionText, m_session.path()));
        return QString::fromUtf8(
            m_desktop.board.readAs(platform::PasteboardType::kString, 4242).value_or("<nothing>"));
    }
};

} // namespace

TEST_F(PastedSessionText, TheFilesEscapesNeverReachThePaste)
{
    const struct
    {
        const char* label;
        QString spoken;
    } cases[] = {
        {"a time in brackets", "Lunch moved to (12:30) on Friday"},
        {"a full-width time", "会议改到（12:30）开始"},
        {"a quote sign at the start", "> is the prompt sign"},
        {"a picture's name in brackets", "I attached (photo.jpg) for you"},
        {"a second paragraph with a time", "First point.\n\n(09:15) Second point"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TranscriptOutput transcript;
        transcript.model = "cloud-c2";
        const QStringList paragraphs = c.spoken.split(QStringLiteral("\n\n"));
        for (qsizetype i = 0; i < paragraphs.size(); ++i)
            transcript.segments.push_back(
                {.start = double(i), .end = double(i) + 0.9, .text = paragraphs[i]});
        if (paragraphs.size() > 1)
            transcript.paragraphBreaks = std::vector<int>{1};
        const QString file = SessionWriter::renderPlain(transcript);
        // The file keeps its guard; the paste is the speech.
        EXPECT_NE(file.trimmed(), c.spoken);
        EXPECT_EQ(pasted(file).toStdString(), c.spoken.toStdString());
    }
}
