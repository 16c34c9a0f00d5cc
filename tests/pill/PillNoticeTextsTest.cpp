// The notices whose remedy is the point show it whole: within the pill's two lines at the bottom,
// beside their icon and button, in every interface language.
#include "pill/PillController.h"
#include "pill/PillView.h"

#include "core/Format.h"
#include "core/VirtualTime.h"
#include "services/L.h"
#include "services/UILanguage.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillon::pill {
namespace {

struct Notice
{
    const char* key;
    std::vector<FormatArg> arguments;
    // The button beside it: "View" for a failed dictation's reason; none for the paste's notice.
    const char* action;
};

// A failed dictation's reasons (the pill shows the reason alone when the whole failure line does
// not fit), with the download's longest percentage, the paste's notices for hidden fields (with
// the desktop's accessibility on, with a long application name, and with it off), and the shorter
// texts of the notices of recordings an earlier run left unfinished and of a settings file that
// cannot be used.
const std::vector<Notice>& noticesWithRemedies()
{
    static const std::vector<Notice> notices{
        {"out.serviceUnreadable", {}, "out.view"},
        {"out.unreachableNoModel", {}, "out.view"},
        {"out.unreachableModelDownloading", {QStringLiteral("100 %")}, "out.view"},
        {"out.noNetworkNoModel", {}, "out.view"},
        {"out.noNetworkModelDownloading", {QStringLiteral("100 %")}, "out.view"},
        {"paste.fieldsHidden", {QStringLiteral("xfce4-terminal")}, nullptr},
        {"paste.fieldsHiddenAXOff", {}, nullptr},
        {"out.recoveredShort", {}, "out.view"},
        {"out.settingsUnusableShort", {}, "out.view"},
    };
    return notices;
}

TEST(PillNoticeTexts, EveryLanguageShowsTheRemedyWholeInTwoLines)
{
    const StringTable english = loadStrings(QStringLiteral("en"));
    for (const UILanguage& language : supportedUILanguages()) {
        const StringTable table = loadStrings(language.code);
        ASSERT_FALSE(table.isEmpty()) << language.code.toStdString();
        for (const Notice& notice : noticesWithRemedies()) {
            const QString key = QString::fromLatin1(notice.key);
            SCOPED_TRACE(language.code.toStdString() + " " + notice.key);
            ASSERT_TRUE(table.contains(key));
            PillModel model;
            model.phase = PillPhase::notice(format(table.value(key), notice.arguments));
            model.noticeWrap = true;
            if (notice.action)
                model.noticeAction = table.value(QString::fromLatin1(notice.action));
            EXPECT_TRUE(showsNoticeWhole(model)) << model.phase.text.toStdString();
        }
    }
}

// The failure of a dictation: its whole line when that fits, else its reason alone.
TEST(PillNoticeTexts, AFailureLineTooLongForThePillGivesWayToItsReason)
{
    VirtualTime time;
    const QString reason = L(QStringLiteral("out.unreachableNoModel"));
    struct Case
    {
        const char* label;
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {"too long", L(QStringLiteral("out.transcribeFailedRetry"), {reason}), reason},
        {"fits", QStringLiteral("Transcription failed."), QStringLiteral("Transcription failed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::shared_ptr<PillController> pill = PillController::make();
        PillNotice notice;
        notice.text = c.text;
        notice.shorterText = reason;
        notice.action = L(QStringLiteral("out.view"));
        notice.wrap = true;
        pill->showNotice(notice, true);
        EXPECT_EQ(pill->model().phase, PillPhase::notice(c.shown));
        EXPECT_TRUE(showsNoticeWhole(pill->model()));
    }
}

} // namespace
} // namespace quillon::pill
