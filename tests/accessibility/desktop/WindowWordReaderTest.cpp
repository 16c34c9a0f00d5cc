// The window word reader's walk and dump over a real (headless) desktop's AT-SPI tree: a Qt
// fixture window with a label above its input fields.
#include "accessibility/WindowWordReader.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(WindowWordReaderDesktop, TheFixtureWindowsWordsAndDump)
{
    testing::FixtureWindow fixture("line");
    ASSERT_TRUE(fixture.labelCentre);
    const std::optional<AX::AXElement> window = WindowWordReader::standardWindow(fixture.pid());
    ASSERT_TRUE(window);
    // The label is a word; the fields' own texts are not looked into.
    const WindowWordReader::WalkResult walk =
        WindowWordReader::walk(*window, *WindowWordReader::hints(VocabImport::App::typeless));
    EXPECT_EQ(walk.lines, QStringList{"Fixture label"});
    EXPECT_TRUE(walk.textsSeen);

    const QStringList dump = WindowWordReader::describe(fixture.pid(), 4000).split(u'\n');
    EXPECT_TRUE(dump.front().startsWith("nodes: "));
    EXPECT_TRUE(dump.value(1).contains("title=\"Accessibility fixture\""))
        << dump.value(1).toStdString();
    EXPECT_TRUE(dump.join(u'\n').contains("AXStaticText")) << dump.join(u'\n').toStdString();
    EXPECT_TRUE(dump.join(u'\n').contains("\"Fixture label\""));
}

} // namespace
} // namespace quillon
