// The dictate page's talk key: its labelled field records the talk key over the capture it is
// given, and the capture's refusal shows below it only while it concerns the talk key.
#include "onboarding/TalkKeyRow.h"

#include "platform/linux/QtLocalKeyEvents.h"
#include "services/L.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/ShortcutDesk.h"
#include "ui/components/ShortcutField.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quillon;
using input::Shortcut;
using input::ShortcutKind;

namespace {

// Each test works the row from both ends: it starts a capture, through a click on the field or
// directly with begin(), hands accept() a key without sending key events, and reads what the row
// shows. A key that is accepted ends up in the desk's shortcuts, while a refused one comes back as
// the row's error text.
class TalkKeyRowTest : public ::testing::Test
{
protected:
    TalkKeyRowTest()
    {
        m_localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        m_row.show();
    }

    // Members are built from top to bottom: the capture takes the desk's shortcuts and the window
    // keys, and the row takes the capture, so this order must stay.
    LocalisationHooks m_localisation;
    quillon::testing::ReducedMotion m_still;
    quillon::testing::ShortcutDesk m_desk;
    platform::QtLocalKeyEvents m_windowKeys;
    input::ShortcutCapture m_capture{m_desk.shortcuts, m_windowKeys};
    onboarding::TalkKeyRow m_row{m_capture};
};

TEST_F(TalkKeyRowTest, ItsFieldRecordsTheTalkKey)
{
    ui::ShortcutField* field = m_row.field();
    EXPECT_EQ(field->kind(), ShortcutKind::talk);
    EXPECT_EQ(field->accessibleName(), L(QStringLiteral("onb.fn.keyLabel")));
    QTest::mouseClick(field->keyButton(), Qt::LeftButton);
    EXPECT_EQ(m_capture.active(), ShortcutKind::talk);
    m_capture.accept(Shortcut::fnKey(), ShortcutKind::talk);
    EXPECT_EQ(m_desk.shortcuts.talk(), Shortcut::fnKey());
    EXPECT_EQ(field->keyButton()->shownText(), Shortcut::fnKey().displayText());
}

TEST_F(TalkKeyRowTest, OnlyARefusalOfTheTalkKeyShowsAndItGoesWithTheNextAcceptedKey)
{
    EXPECT_EQ(m_row.shownError(), std::nullopt);
    struct Case
    {
        const char* label;
        ShortcutKind kind;
        Shortcut candidate;
        std::optional<QString> shown;
    };
    // The cases share one capture and one row, so their order matters. The toggle's refusal comes
    // while a talk error is showing, and that error must go; the third case brings it back so that
    // the accepted key has something to clear.
    const std::vector<Case> cases = {
        {"a talk key without a key or modifier", ShortcutKind::talk, Shortcut{},
         L(QStringLiteral("main.key.invalidTalk"))},
        {"a toggle without a key", ShortcutKind::toggle, Shortcut{}, std::nullopt},
        {"a talk key refused again", ShortcutKind::talk, Shortcut{},
         L(QStringLiteral("main.key.invalidTalk"))},
        {"an accepted talk key", ShortcutKind::talk, Shortcut::fnKey(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_capture.begin(c.kind);
        m_capture.accept(c.candidate, c.kind);
        EXPECT_EQ(m_row.shownError(), c.shown);
    }
}

} // namespace
