/*
 * Draws the import sheet outside any screen and writes it as a PNG. The arguments are first parsed
 * into a request that picks the start view, the home folder and the appearance. The coroutine then
 * shows the sheet, gives it time to fill, renders it at double scale and reports the outcome
 * through its status.
 */
#include "diagnostics/vocabulary/VocabImportPreview.h"

#include "core/Files.h"
#include "core/StandardOutput.h"
#include "diagnostics/interface/PillPreview.h"
#include "services/L.h"
#include "ui/dictionary/VocabImportDialog.h"
#include "ui/dictionary/VocabImportRows.h"
#include "ui/looks/Palette.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace quillon::diagnostics {

namespace {

const QString kDark = QStringLiteral("dark");
const QString kReal = QStringLiteral("real");
// Long enough for the start-up's scans and reads to end.
constexpr Seconds kSettle{2.5};
constexpr double kScale = 2;
// Far outside any screen: nothing of the preview shows.
constexpr QPoint kOffScreen{-20000, -20000};

} // namespace

SheetPreviewRequest sheetPreviewRequest(const Arguments& arguments)
{
    SheetPreviewRequest request;
    request.output = arguments.value(2);
    request.start = ui::vocab_import::previewStartFromArgument(arguments.value(3));
    // The two words are flags, not folders: "out.png text dark" leaves home unset and turns dark
    // on, while "out.png text fixture dark" sets both.
    const QString third = arguments.value(4);
    if (!third.isEmpty() && third != kDark && third != kReal)
        request.home = third;
    request.dark = arguments.list().contains(kDark);
    return request;
}

Task<int> runVocabImportPreview(Arguments arguments)
{
    if (arguments.size() < 4)
        co_return 2;
    const SheetPreviewRequest request = sheetPreviewRequest(arguments);
    ui::setVocabImportRendering();
    const VocabImport::Env env = request.home ? VocabImport::Env{*request.home, false}
                                              : VocabImport::Env{QDir::homePath(), true};
    ui::VocabImportDialog sheet([](int) {}, request.start, env);
    if (request.dark)
        ui::applyAppearance(sheet, ui::Appearance::dark);
    sheet.setWindowFlag(Qt::FramelessWindowHint);
    sheet.setAttribute(Qt::WA_ShowWithoutActivating);
    sheet.move(kOffScreen);
    sheet.show();
    // Suspends instead of blocking, so the event loop can keep serving the sheet, which lives on
    // in the coroutine frame.
    co_await after(kSettle);

    // A 540 × 620 sheet gives 1080 × 1240 pixels. Without the ratio set next, the drawing would
    // fill just the top left quarter.
    QImage image(sheet.size() * kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(ui::palette::kCanvas.in(sheet));
    {
        // The painter has to end before the image is encoded, hence the inner scope.
        QPainter painter(&image);
        sheet.render(&painter);
    }
    const QByteArray png = pill::encodePng(image);
    if (png.isEmpty() || !writeOutputFile(request.output, png)) {
        std::fputs(qPrintable(L(QStringLiteral("preview.writeFailed"), {request.output}) + u'\n'),
                   stderr);
        co_return 1;
    }
    printLine(QStringLiteral("ok ") + request.output);
    co_return 0;
}

} // namespace quillon::diagnostics
