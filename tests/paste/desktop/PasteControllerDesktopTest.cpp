// The controller's combined item on the real X11 clipboard, read by another client in each
// announced type and produced only when read.
#include "paste/PasteController.h"

#include "paste/Payloads.h"
#include "platform/MemoryDefaults.h"
#include "platform/Workspace.h"
#include "platform/sim/SimWorkspace.h"
#include "tests/support/ClipboardClient.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using Piece = Clipboard::Rich::Piece;

namespace {

// The order of reads matters: the type list is requested first, while readAt() is still 0, because
// reading any content would set it.
TEST(PasteControllerDesktop, AnotherClientReadsTheCombinedItemInEveryAnnouncedType)
{
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimWorkspace workspace; // an ordinary application in front
    platform::ScopedWorkspace scopedWorkspace{workspace};
    workspace.launch({.bundleId = "org.example.notes", .pid = 7});
    workspace.setFront(7);

    QTemporaryDir session;
    const QString shot = session.filePath("1.jpg");
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(shot, "JPEG"));

    // Must stand before shared() is called, which then returns the controller held for this scope.
    ScopedBuiltOnUse<PasteController> controllerInPlace;
    const auto controller = PasteController::shared();
    // The agent text carries the file path and the rich pieces do not, so the plain text read
    // below shows which of the two was served.
    controller->set({.agentText = "Look <here> (" + shot + ")",
                     .rich = Clipboard::Rich{.pieces = {{Piece::Kind::text, "Look <here>"},
                                                        {Piece::Kind::image, shot}}}});

    const QByteArray targets = quillon::testing::readClipboardAs("TARGETS");
    for (const char* name : {"text/html", "text/rtf", "UTF8_STRING"})
        EXPECT_TRUE(targets.contains(name)) << name;
    EXPECT_EQ(controller->readAt(), 0) << "listing the types produces nothing";

    EXPECT_EQ(quillon::testing::readClipboardAs("UTF8_STRING"), "Look <here>");
    EXPECT_EQ(controller->providedKey(), "rich");
    // Each piece becomes its own paragraph, with the angle brackets escaped and the image embedded
    // as data, so the reader needs no access to the file. The RTF states the image's own size, 64
    // by 32.
    const QByteArray html = quillon::testing::readClipboardAs("text/html");
    EXPECT_TRUE(html.contains("<p>Look &lt;here&gt;</p><p><img src=\"data:image/jpeg;base64,"));
    EXPECT_TRUE(
        quillon::testing::readClipboardAs("text/rtf").contains("\\jpegblip\\picw64\\pich32"));
    // Being read leaves the clipboard with the controller; only the read time changes.
    EXPECT_GT(controller->readAt(), 0);
    EXPECT_TRUE(controller->owns());
}

} // namespace
