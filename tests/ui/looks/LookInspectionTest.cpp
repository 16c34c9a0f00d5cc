// The looks suite's own measures on small windows whose faults are known: a faint text, a text
// wider than its label, one cut short with an ellipsis, a faint chart mark; and their sound
// counterparts, which must pass.

#include "tests/ui/looks/LookInspection.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/insights/InsightCards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// A white window with one label in the given ink, shown as soon as it is built. The label is the
// window's child and goes with it; the window has to be declared first, since the label's
// initialiser takes its address.
struct Shown
{
    QWidget window;
    QLabel* label;

    Shown(const QString& text, QColor ink, int width)
        : label(new QLabel(text, &window))
    {
        window.setStyleSheet(QStringLiteral("background: #ffffff"));
        label->setStyleSheet(QStringLiteral("color: %1; background: #ffffff").arg(ink.name()));
        // No layout holds the label, so this width stays and decides whether the text fits. At the
        // widest, 250, the label ends at x 260, inside the window's 300: a text is cut by its
        // label, not by the window.
        label->setGeometry(10, 10, width, 30);
        window.resize(300, 60);
        window.show();
    }
};

TEST(LookInspection, ContrastOfKnownColours)
{
    EXPECT_NEAR(test::contrast(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21, 0.01);
    // This grey falls just short of the 4.5:1 asked of body text, so a measure only slightly too
    // generous shows here.
    EXPECT_NEAR(test::contrast(qRgb(0x77, 0x77, 0x77), qRgb(255, 255, 255)), 4.48, 0.01);
    // The dark bar and the card of the chart mark test below: 0x16 is 22, 0x1b is 27 and 0x1d is
    // 29.
    EXPECT_NEAR(test::contrast(qRgb(22, 22, 22), qRgb(27, 27, 29)), 1.05, 0.02);
}

TEST(LookInspection, TextsFaintCutOrShortenedAreFoundAndSoundOnesPass)
{
    // Thai comes from another font than the ellipsis: each is a run of its own.
    const std::set<QString> table{QStringLiteral("Check for Updates"), QStringLiteral("นำเข้า…"),
                                  QStringLiteral("นำเข้าข้อความ")};
    const struct
    {
        const char* name;
        QString text;
        QColor ink;
        int width;
        const char* found; // empty: nothing found
    } cases[] = {
        {"black on white", "Check for Updates", Qt::black, 250, ""},
        {"light grey on white", "Check for Updates", QColor(0xbb, 0xbb, 0xbb), 250, "contrast"},
        {"wider than its label", "Check for Updates", Qt::black, 60, "runs past its box"},
        {"cut with an ellipsis", QStringLiteral("Check for Up\u2026"), Qt::black, 250,
         "is shortened"},
        {"Thai ending in its own ellipsis", QStringLiteral("นำเข้า…"), Qt::black, 250, ""},
        {"an ellipsis before Thai", QStringLiteral("… นำเข้าข้อความ"), Qt::black, 250, ""},
        {"Thai cut with an ellipsis", QStringLiteral("นำเข้าข้อ…"), Qt::black, 250, "is shortened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown(c.text, c.ink, c.width);
        const test::LookRender render = test::renderLook(shown.window);
        // With no text recorded, the cases that expect no finding would pass having checked
        // nothing.
        ASSERT_FALSE(render.texts.empty()) << "the recorder sees the label's text";
        const std::vector<test::Finding> findings = test::textFindings(shown.window, render, table);
        if (*c.found == 0) {
            EXPECT_TRUE(findings.empty()) << findings.front().what.toStdString();
            continue;
        }
        // Exactly one: a faint text must not count as cut or shortened as well. The assertion also
        // keeps front() off an empty list.
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_TRUE(findings.front().what.contains(QString::fromLatin1(c.found)))
            << findings.front().what.toStdString();
    }
}

TEST(LookInspection, AFaintTextIsFoundInAScrollAreaUnlessScrolledOutOfView)
{
    // The area shows content rows 0 to 59. A label at 59 has a single row in view and must not be
    // judged by it; at 46 it has 14 rows in view and its grey must be reported.
    const struct
    {
        const char* name;
        int top; // of the label in the scrolled content
        std::size_t found;
    } cases[] = {
        {"in view", 10, 1},
        {"a pixel row in view at the bottom", 59, 0},
        {"most of it in view at the bottom", 46, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setStyleSheet(QStringLiteral("background: #ffffff"));
        auto* area = new QScrollArea(&window);
        // A frame would move the viewport inwards and change which rows of the label are in view.
        area->setFrameShape(QFrame::NoFrame);
        area->setGeometry(0, 0, 300, 60);
        auto* content = new QWidget;
        content->resize(240, 200);
        auto* label = new QLabel(QStringLiteral("Check for Updates"), content);
        label->setStyleSheet(QStringLiteral("color: #bbbbbb; background: #ffffff"));
        // A label centres its text vertically by default, which would put much of it below the
        // area's edge at 46; aligned to the top, the text starts where the label does.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(10, c.top, 200, 30);
        area->setWidget(content);
        window.resize(300, 100);
        window.show();
        const test::LookRender render = test::renderLook(window);
        const std::vector<test::Finding> findings = test::textFindings(window, render, {});
        ASSERT_EQ(findings.size(), c.found);
        if (c.found) {
            EXPECT_TRUE(findings.front().what.contains(QStringLiteral("contrast")))
                << findings.front().what.toStdString();
        }
    }
}

TEST(LookInspection, AChartMarkIsMeasuredAgainstTheCardAroundIt)
{
    for (const ui::DynamicColor bar :
         {ui::DynamicColor(0x161616, 0x161616), ui::DynamicColor(0xF4F0E8, 0xF4F0E8)}) {
        QWidget window;
        window.setStyleSheet(QStringLiteral("background: #1b1b1d"));
        auto* track = new ui::BarTrack(
            8, ui::Tint::clear(), ui::Tint::of(bar), [](double w) { return w; }, &window);
        track->setGeometry(10, 10, 100, 8);
        window.resize(120, 30);
        window.show();
        const test::LookRender render = test::renderLook(window);
        // qGray gives 22 for the dark bar and 240 for the pale one, so only the first, at about
        // 1.05:1 on the card, is expected as a finding.
        EXPECT_EQ(test::graphicFindings(window, render.image).size(),
                  qGray(bar.light()) < 128 ? 1u : 0u)
            << std::hex << bar.light();
    }
}

} // namespace
