// The launch's notices (recordings an earlier run left unfinished, a settings file that cannot be
// used) on the pill's pixels in each language the looks are checked in (the long ones among them:
// the pseudo-language, German, Finnish): the text shown is whole, its remedy with it, and no line
// of it is cut with an ellipsis.

#include "pill/PillController.h"
#include "pill/PillDocking.h"
#include "pill/PillView.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/LookLanguages.h"
#include "tests/ui/looks/PaintRecorder.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace quillon;

namespace {

class PillNoticeLooks : public test::SandboxTest, public ::testing::WithParamInterface<QString>
{
protected:
    void SetUp() override
    {
        if (const std::optional<QString> table = test::tableFile(GetParam());
            table && !QFileInfo::exists(*table))
            FAIL() << "no table " << table->toStdString();
        m_language.emplace(GetParam());
    }

    std::optional<test::InterfaceLanguage> m_language;
};

// The pill at rest, painted as its window paints it, into an image and onto the recorder.
test::LookRender renderPill(const pill::PillModel& model, const QWidget& panel)
{
    test::LookRender render;
    render.image = QImage(panel.size(), QImage::Format_ARGB32_Premultiplied);
    render.image.fill(Qt::transparent);
    test::PaintRecorder recorder(panel.size());
    for (QPaintDevice* device :
         {static_cast<QPaintDevice*>(&render.image), static_cast<QPaintDevice*>(&recorder)}) {
        QPainter painter(device);
        pill::paintPill(painter, model, QRectF(panel.rect()));
    }
    render.texts = recorder.texts();
    return render;
}

// The launch's notices as the launch tells them: their text, the shorter one with the remedy.
struct LaunchNotice
{
    const char* label;
    QString text;
    QString shorterText;
};

std::vector<LaunchNotice> launchNotices()
{
    const QString changes =
        QStringLiteral("/home/someone/.config/quillon/quillon.mac.changes.json");
    return {
        {"recovered", L(QStringLiteral("out.recoveredNotice")),
         L(QStringLiteral("out.recoveredShort"))},
        {"settings", L(QStringLiteral("out.settingsUnusable"), {changes}),
         L(QStringLiteral("out.settingsUnusableShort"))},
    };
}

TEST_P(PillNoticeLooks, TheLaunchNoticesShowWholeWithTheirRemedy)
{
    for (const LaunchNotice& launch : launchNotices()) {
        SCOPED_TRACE(launch.label);
        const std::shared_ptr<pill::PillController> controller = pill::PillController::make();
        pill::PillNotice notice;
        notice.text = launch.text;
        notice.shorterText = launch.shorterText;
        notice.action = L(QStringLiteral("out.view"));
        notice.wrap = true;
        controller->showNotice(notice);
        const pill::PillModel& model = controller->model();
        ASSERT_EQ(model.phase.kind, pill::PillPhase::Kind::notice);
        EXPECT_TRUE(model.phase.text == notice.text || model.phase.text == notice.shorterText)
            << model.phase.text.toStdString();
        EXPECT_TRUE(pill::showsNoticeWhole(model)) << model.phase.text.toStdString();

        QWidget panel;
        panel.resize(pill::panelSize(model.dock).toSize());
        const test::LookRender render = renderPill(model, panel);
        ASSERT_FALSE(render.texts.empty()) << "the pill painted no text";
        const std::vector<test::Finding> findings =
            test::textFindings(panel, render, m_language->texts());
        if (!findings.empty())
            test::failWithFindings(QStringLiteral("pill_%1_notice_%2")
                                       .arg(QString::fromLatin1(launch.label), GetParam())
                                       .replace(u'-', u'_'),
                                   render, findings);
    }
}

INSTANTIATE_TEST_SUITE_P(Everywhere, PillNoticeLooks, ::testing::ValuesIn(test::lookLanguages()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return QString(info.param).replace(u'-', u'_').toStdString();
                         });

} // namespace
