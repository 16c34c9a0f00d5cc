// The main window preview's command line: the view, the output, the size only when both numbers
// are there and each sensible, and "dark" anywhere after the switch.

#include "diagnostics/interface/MainPreview.h"

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

TEST(MainPreviewArguments, SizeOnlyWithBothNumbersAndDarkAnywhere)
{
    const QSizeF standard = MainPreviewRequest::kDefaultSize;
    const struct
    {
        QStringList after; // after "quillon --main-preview"
        QSizeF size;
        bool dark;
    } cases[] = {
        {{"about", "a.png"}, standard, false},
        {{"home", "a.png", "800", "600", "dark"}, {800, 600}, true},
        {{"home", "a.png", "800"}, standard, false},
        {{"home", "a.png", "800", "dark"}, {800, standard.height()}, true},
        {{"home", "a.png", " 800", "600"}, {standard.width(), 600}, false},
        {{"home", "a.png", "800.5", "6e2"}, {800.5, 600}, false},
        {{"home", "a.png", "inf", "nan"}, standard, false},
        {{"home", "a.png", "0", "-5"}, standard, false},
        {{"home", "a.png", "100000", "600"}, {standard.width(), 600}, false},
        {{"dark", "a.png"}, standard, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.join(' ').toStdString());
        const MainPreviewRequest request =
            mainPreviewRequest(Arguments(QStringList{"quillon", "--main-preview"} + c.after));
        EXPECT_EQ(request.view, c.after[0]);
        EXPECT_EQ(request.output, c.after[1]);
        EXPECT_EQ(request.size, c.size);
        EXPECT_EQ(request.dark, c.dark);
    }
}

TEST(MainPreviewArguments, TheShotLiesBesideTheImage)
{
    EXPECT_EQ(shotPath("/tmp/a.png"), QString("/tmp/a-shot.png"));
    EXPECT_EQ(shotPath("/tmp/x.png/a.png"), QString("/tmp/x-shot.png/a-shot.png"));
}

} // namespace
} // namespace quillon::diagnostics
