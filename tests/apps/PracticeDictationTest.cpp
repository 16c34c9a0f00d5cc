// The onboarding's practice dictation on the headless desktop, over the real road: the talk key
// held on the keyboard while speech plays into the microphone, the recogniser on loopback, the
// clean-up to "session.md", and the words in the practice chat's field, read over AT-SPI as
// assistive technology reads the window; or, dictated into a terminal beside it, in the
// terminal. The desktop's accessibility is switched on before the
// program starts, as a user with assistive technology has it.
#include "platform/linux/AtspiAccessibility.h"
#include "services/L.h"
#include "tests/apps/OtherApplication.h"
#include "tests/apps/RealDictation.h"
#include "tests/support/AtspiElements.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/PracticeStepSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

namespace quillon::testing {
namespace {

constexpr int kFieldLimitMs = 10'000;
constexpr int kWindowLimitMs = 30'000;

class PracticeDictation : public RealDictation
{
protected:
    PracticeDictation() { quillon::testing::setDesktopAccessibility(true); }

    std::optional<QByteArray> startingSettings() const override { return kPracticeStepSettings; }

    std::optional<platform::AXElement> element(const QString& title)
    {
        return firstTitled(m_atspi, quillonPid(), title);
    }

    // The practice field's text, once the field shows.
    std::optional<QString> practiceText()
    {
        const std::optional<platform::AXElement> field = element(L("onb.dict.field"));
        if (!field)
            return std::nullopt;
        return textAttribute(m_atspi, *field, "AXValue");
    }

    // The words as the clean-up wrote them: the first block of "session.md" is the speech;
    // blocks after it would point to the guide.
    static QString writtenWords(const DictationOutcome& outcome)
    {
        EXPECT_FALSE(outcome.transcribeError) << outcome.transcribeError->toStdString();
        QFile session(QDir(outcome.sessionFolder).filePath(QStringLiteral("session.md")));
        EXPECT_TRUE(session.open(QIODevice::ReadOnly));
        const QString written =
            QString::fromUtf8(session.readAll()).split(QStringLiteral("\n\n")).first().trimmed();
        EXPECT_TRUE(written.startsWith(QStringLiteral("Move the meeting to Friday")))
            << written.toStdString();
        return written;
    }

    // The words as the clean-up wrote them (a chat message loses its final full stop) reach the
    // practice field.
    void expectWordsInTheField(const DictationOutcome& outcome)
    {
        const QString written = writtenWords(outcome);
        std::optional<QString> text;
        EXPECT_TRUE(waitUntil(
            [&] {
                text = practiceText();
                return text && *text == written;
            },
            kFieldLimitMs))
            << "session.md says \"" << written.toStdString() << "\", the field holds \""
            << text.value_or(QStringLiteral("(none)")).toStdString() << '"';
    }

    bool shows(const QString& title)
    {
        return waitUntil([&] { return element(title).has_value(); }, kFieldLimitMs);
    }

    platform::AtspiAccessibility m_atspi;
};

TEST_F(PracticeDictation, AHeldTalkKeyPutsTheProvidersWordsInThePracticeFieldAndMarksTheHold)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    ASSERT_TRUE(waitUntil([&] { return practiceText().has_value(); }, kWindowLimitMs))
        << "no practice field: " << quillonErrors().toStdString();
    EXPECT_EQ(*practiceText(), QString());
    const std::optional<DictationOutcome> outcome =
        dictate({QStringLiteral("Move the meeting to Friday.")});
    ASSERT_TRUE(outcome) << quillonErrors().toStdString();
    expectWordsInTheField(*outcome);
    EXPECT_TRUE(shows(L("onb.dict.holdDone")));
}

TEST_F(PracticeDictation, ATapSpeechAndASecondTapMarkTheTapAndNotTheHold)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    ASSERT_TRUE(waitUntil([&] { return practiceText().has_value(); }, kWindowLimitMs))
        << "no practice field: " << quillonErrors().toStdString();
    const std::optional<DictationOutcome> outcome =
        dictate({QStringLiteral("Move the meeting to Friday.")}, TalkKey::tapped);
    ASSERT_TRUE(outcome) << quillonErrors().toStdString();
    expectWordsInTheField(*outcome);
    // The sticker shows once a practice is done; the hold's task is still open.
    EXPECT_TRUE(shows(L("onb.dict.sticker")));
    EXPECT_FALSE(element(L("onb.dict.holdDone"))) << "the hold task is open";
}

// While the dictate page is open the user dictates into another application: the words are
// pasted there, the hold task counts, and the practice field keeps what it had.
TEST_F(PracticeDictation, ADictationIntoAnotherApplicationLandsThereMarksTheHoldAndLeavesTheField)
{
    ASSERT_NO_FATAL_FAILURE(startQuillon());
    ASSERT_TRUE(waitUntil([&] { return practiceText().has_value(); }, kWindowLimitMs))
        << "no practice field: " << quillonErrors().toStdString();
    OtherApplication terminal;
    const QString capture = scratchPath(QStringLiteral("received"));
    ASSERT_NO_FATAL_FAILURE(
        terminal.launchCapturingTerminal(QStringLiteral("xterm"), {QStringLiteral("-e")}, capture));
    const std::optional<DictationOutcome> outcome =
        dictate({QStringLiteral("Move the meeting to Friday.")});
    ASSERT_TRUE(outcome) << quillonErrors().toStdString();
    const QString written = writtenWords(*outcome);
    QString received;
    EXPECT_TRUE(waitUntil(
        [&] {
            QFile file(capture);
            received = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "";
            return received.trimmed() == written;
        },
        kFieldLimitMs))
        << "session.md says \"" << written.toStdString() << "\", the terminal received \""
        << received.toStdString() << '"';
    EXPECT_TRUE(shows(L("onb.dict.holdDone")));
    EXPECT_EQ(practiceText().value_or(QStringLiteral("(none)")), QString())
        << "the practice field keeps what it had";
}

} // namespace
} // namespace quillon::testing
