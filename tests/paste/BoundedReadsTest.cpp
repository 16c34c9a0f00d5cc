// The paste's readers of session files open only regular files: a FIFO in a file's place ends at
// once and a link to a device that never ends is refused, while a regular file still reads.
#include "core/Files.h"
#include "core/Json.h"
#include "paste/PasteCheck.h"
#include "paste/Payloads.h"
#include "services/SessionFiles.h"
#include "tests/support/SpecialFiles.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

QByteArray pngOfOnePixel()
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(PasteReaders, OnlyRegularFilesAreRead)
{
    const std::vector<quillon::testing::SpecialFileReader> readers{
        {"a screenshot turned into PNG", "1.jpg", pngOfOnePixel(),
         [](const QString& path) { return Clipboard::pngData(path).has_value(); }},
        {"the session's diagnostics, merged", SessionFiles::kDiagnostics, R"({"paste":"auto"})",
         [](const QString& path) {
             const QString folder = QFileInfo(path).absolutePath();
             PasteCheck::mergeDiag({{"paste_check", "landed"}}, folder);
             return readRegularFile(path, 1 << 20).valueOr(QByteArray()).contains("landed");
         }},
    };
    quillon::testing::expectOnlyRegularFilesRead(readers);
}
