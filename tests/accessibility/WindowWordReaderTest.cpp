/*
 * Runs the window word reader against simulated desktops and checks the words or the failure it
 * returns. With accessibility it reads the app's window and scrolls the list so that further rows
 * load; without it, it falls back on text recognised in a screenshot. The reader is a task driven
 * in virtual time, which lets rows arrive between its scroll steps. The line filter and the text
 * dump of a window tree are also tested by themselves.
 */
#include "accessibility/WindowWordReader.h"

#include "accessibility/WebAccessibility.h"
#include "tests/support/RunTask.h"
#include "tests/support/SimScreenDesktop.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::sim::SimAccessibility;
using platform::sim::SimNode;
using VocabImport::App;
using namespace WindowWordReader;

constexpr qint64 kWillow = 700;
constexpr qint64 kTypeless = 701;

const Hints& willowHints()
{
    // The qualified name is needed because the variable hides the function of the same name inside
    // its own initialiser. The result can be empty, as it is for App::wisprFlow, so the
    // dereference relies on this app having hints.
    static const Hints hints = *WindowWordReader::hints(App::willowVoice);
    return hints;
}

TEST(WindowWords, CleanLines)
{
    // An empty expectation means the line is dropped: a count such as "12 words", a date, a blank
    // line, or a label of the page itself. The length limit lies between 80 characters, kept, and
    // 81, dropped.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {"  Kubernetes \n", QString("Kubernetes")},
        {"12 words", std::nullopt},
        {"3 personal terms", std::nullopt},
        {"1 item", std::nullopt},
        {"2026-01-05, 12:30", std::nullopt},
        {QString(81, u'x'), std::nullopt},
        {QString(80, u'x'), QString(80, u'x')},
        {"Personal Terms", std::nullopt},
        {"Dictionary", std::nullopt},
        {"   ", std::nullopt},
        {"Supabase Edge", QString("Supabase Edge")},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(cleanLine(text, willowHints()), expected);
    }
    EXPECT_TRUE(isNavLine("  Home", willowHints().navLabels));
    // A symbol before the label does not hide it, but the label has to match to its end, or the
    // term Homebrew would be lost to Home.
    EXPECT_TRUE(isNavLine("⌂ dictionary", willowHints().navLabels));
    EXPECT_FALSE(isNavLine("Homebrew", willowHints().navLabels));
    EXPECT_FALSE(WindowWordReader::hints(App::wisprFlow));
}

// Willow Voice's dictionary page: a sidebar of navigation buttons, a heading, and a list in a
// scroll area that loads its rows as it is scrolled.
class WillowPage : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    VirtualTime m_time;
    SimNode m_window = openWindow({.bundleId = "com.seewillow.WillowMac", .pid = kWillow},
                                  QRectF(0, 0, 1000, 700), "Willow");
    SimNode m_heading;
    SimNode m_counter;
    SimNode m_list;
    SimNode m_bar;

    void SetUp() override
    {
        for (const char* nav : {"Home", "Dictionary", "Settings"}) {
            SimNode button =
                accessibility.addChild(m_window, "AXButton", {{"AXTitle", QString(nav)}});
            accessibility.setFrame(button, QRectF(0, 100, 180, 30));
        }
        m_heading = addText(m_window, "Personal Terms", QRectF(200, 40, 300, 30));
        m_counter = addText(m_window, "3 personal terms", QRectF(200, 80, 300, 20));
        SimNode area = accessibility.addChild(m_window, "AXScrollArea");
        // The start value is neither end of the bar, so a test can tell a restored position from a
        // list left at the top or bottom.
        m_bar = accessibility.addChild(area, "AXScrollBar", {{"AXValue", 0.4}});
        accessibility.setSettable(m_bar, "AXValue");
        accessibility.setAttribute(area, "AXVerticalScrollBar", accessibility.handle(m_bar));
        m_list = accessibility.addChild(area, "AXList");
        addText(m_list, "Kubernetes", QRectF(200, 120, 300, 20));
        addText(m_list, "Dictionary",
                QRectF(0, 140, 150, 20)); // the sidebar's text inside the list
    }
    Outcome readWillow()
    {
        return testing::runInVirtualTime(m_time, WindowWordReader::read(App::willowVoice))->get();
    }
};

TEST_F(WillowPage, EveryRowOfAListLoadedWhileScrolling)
{
    // Rows load while the list is scrolled: one more between each two positions.
    const QStringList rows = {"Postgres", "Supabase", "Vercel", "Groq", "Terraform"};
    // The rows arrive at 0.1, 0.35, 0.6, 0.85 and 1.1 s. These posts run during readWillow, after
    // the loop has ended, so i and rows are captured by value.
    for (int i = 0; i < rows.size(); ++i)
        m_time.main().postAfter(Seconds(0.1 + 0.25 * i), [this, i, rows] {
            addText(m_list, rows[i], QRectF(200, 140 + 20 * i, 300, 20));
        });
    const Outcome outcome = readWillow();
    ASSERT_TRUE(std::holds_alternative<Words>(outcome));
    const Words words = std::get<Words>(outcome);
    EXPECT_FALSE(words.ocr);
    EXPECT_TRUE(words.scrolled);
    // Texts outside the scroll area (the heading, the counter) and the sidebar's are no words.
    EXPECT_EQ(words.lines, QStringList{"Kubernetes"} + rows);
    // Six positions from the top and back to where the bar was.
    EXPECT_EQ(accessibility.calls(m_bar, platform::sim::SimAXCall::Kind::set), 7);
    const auto value = AX::api().copyAttribute(accessibility.handle(m_bar), "AXValue");
    EXPECT_EQ(*platform::valueAs<double>(value.value), 0.4);
}

TEST_F(WillowPage, WhenTheWordsCannotBeRead)
{
    EXPECT_EQ(std::get<Failure>(
                  testing::runInVirtualTime(m_time, WindowWordReader::read(App::typeless))->get()),
              Failure::notRunning);

    // Another page: no text holds a page marker.
    accessibility.setAttribute(m_heading, "AXValue", QString("Shortcuts"));
    // The sidebar's Dictionary button and the same text in the list stay, so neither is enough to
    // identify the page.
    accessibility.setAttribute(m_counter, "AXValue", QString("3 shortcuts"));
    EXPECT_EQ(std::get<Failure>(readWillow()), Failure::notOnPage);
    // The page is checked before any scrolling, so a foreign page keeps its position.
    EXPECT_EQ(accessibility.calls(m_bar, platform::sim::SimAXCall::Kind::set), 0);
}

TEST_F(WillowPage, WithoutAccessibilityTheScreenshotIsRead)
{
    accessibility.setTrusted(false);
    listWindows({{.pid = kWillow, .owner = "Willow Voice", .bounds = QRectF(0, 0, 1000, 700)}});
    // The position matters as well as the text: "Above the heading" is neither label nor count,
    // but at y 10 it lies over the heading at y 40 and is dropped. The sidebar labels and "12
    // words" go too.
    recognizer.setLines({{"Home", QRectF(10, 100, 80, 20), 0.9},
                         {"Dictionary", QRectF(10, 130, 120, 20), 0.9},
                         {"Personal Terms", QRectF(300, 40, 200, 30), 0.9},
                         {"Above the heading", QRectF(300, 10, 200, 20), 0.9},
                         {"Kubernetes", QRectF(300, 100, 200, 20), 0.9},
                         {"12 words", QRectF(300, 130, 200, 20), 0.9},
                         {"Postgres", QRectF(300, 160, 200, 20), 0.9}});
    const Outcome outcome = readWillow();
    ASSERT_TRUE(std::holds_alternative<Words>(outcome));
    EXPECT_TRUE(std::get<Words>(outcome).ocr);
    EXPECT_EQ(std::get<Words>(outcome).lines, (QStringList{"Kubernetes", "Postgres"}));

    // Nothing recognisable: there is a standard window, so it is unreadable.
    recognizer.setLines({{"Personal Terms", QRectF(300, 40, 200, 30), 0.9}});
    // The heading alone is no word, and an empty result is reported as a failure instead of as an
    // empty list.
    EXPECT_EQ(std::get<Failure>(readWillow()), Failure::unreadable);
}

TEST(WindowWordsTypeless, WebAccessibilityIsSwitchedOnOnlyWhenOffAndAlwaysBack)
{
    VirtualTime time;
    testing::SimScreenDesktop desktop;
    SimAccessibility& sim = desktop.accessibility;
    SimNode window = desktop.openWindow({.bundleId = "now.typeless.desktop", .pid = kTypeless},
                                        QRectF(0, 0, 900, 600), "Typeless");
    SimNode app = sim.applicationNode(kTypeless);
    sim.setAttribute(app, AX::webAccessibilitySwitch(), false);
    sim.setSettable(app, AX::webAccessibilitySwitch());
    SimNode row = sim.addChild(window, "AXStaticText", {{"AXValue", QString("Kubernetes")}});
    const double start = time.now();
    const auto outcome =
        testing::runInVirtualTime(time, WindowWordReader::read(App::typeless))->get();
    // Switching it on costs a wait of at least 0.6 s of virtual time before the words are
    // returned.
    EXPECT_GE(time.now() - start, 0.6);
    ASSERT_TRUE(std::holds_alternative<Words>(outcome));
    EXPECT_EQ(std::get<Words>(outcome).lines, QStringList{"Kubernetes"});
    EXPECT_EQ(AX::boolAttribute(sim.handle(app), AX::webAccessibilitySwitch()), false);
    EXPECT_EQ(sim.calls(app, platform::sim::SimAXCall::Kind::set), 2);

    // Already on: left alone, and nothing waits.
    sim.setAttribute(app, AX::webAccessibilitySwitch(), true);
    // Without this the two calls of the first read would still be counted below.
    sim.clearCalls();
    testing::runInVirtualTime(time, WindowWordReader::read(App::typeless));
    EXPECT_EQ(sim.calls(app, platform::sim::SimAXCall::Kind::set), 0);
    EXPECT_EQ(AX::boolAttribute(sim.handle(app), AX::webAccessibilitySwitch()), true);
    EXPECT_TRUE(row);
}

TEST(WindowWordsDump, TheNodeLimitAndDepth)
{
    SimAccessibility sim;
    // describe takes a process id and no tree, so the simulation has to be installed for it.
    // Declared after sim, this is destroyed first and does not outlive it.
    platform::ScopedAccessibility scoped{sim};
    SimNode app = sim.addApplication(900);
    SimNode window = sim.addWindow(app, QRectF(0, 0, 400, 300), "Words");
    SimNode parent = window;
    for (int depth = 0; depth < 50; ++depth)
        parent = sim.addChild(parent, "AXGroup", {{"AXDescription", QString("level")}});
    sim.addChild(window, "AXStaticText",
                 {{"AXValue", QString("v")}, {"AXIdentifier", QString("x")}});
    const QStringList deep = describe(900, 4000).split(u'\n', Qt::SkipEmptyParts);
    // The groups nest 50 deep but the dump stops at 40 levels: the window, 39 groups and the text
    // beside them make 41.
    EXPECT_EQ(deep.front(), "nodes: 41");
    EXPECT_EQ(deep.value(1), "AXWindow title=\"Words\" [0,0 400x300]");
    EXPECT_EQ(deep.value(2), "  AXGroup desc=\"level\"");
    // The text comes last because a subtree is written before its next sibling, and it is indented
    // by one level like the first group.
    EXPECT_EQ(deep.back(), "  AXStaticText id=\"x\" value=\"v\"");
    const QStringList limited = describe(900, 5).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(limited.front(), "nodes: 5");
    EXPECT_EQ(limited.size(), 6);
}

} // namespace
} // namespace quillon
