#include "diagnostics/interface/MainPreview.h"

#include "account/Account.h"
#include "core/Files.h"
#include "core/StandardOutput.h"
#include "diagnostics/interface/PillPreview.h"
#include "diagnostics/support/ScrollAreas.h"
#include "services/L.h"
#include "ui/components/FieldGallery.h"
#include "ui/components/PageLayout.h"
#include "ui/feedback/FeedbackView.h"
#include "ui/insights/SharePreview.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Palette.h"
#include "ui/main/AccountBar.h"
#include "ui/main/MainView.h"
#include "ui/settings/Prefs.h"
#include "ui/updates/UpdateGallery.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <memory>

namespace quillon::diagnostics {

namespace {

const QString kDark = QStringLiteral("dark");
// Long enough for the pages to lay out and the thumbnails to load.
constexpr Seconds kSettle{1.5};
// For the scrolled page to draw again.
constexpr Seconds kScrollSettle{0.4};

constexpr qsizetype kViewPosition = 2;
constexpr qsizetype kOutputPosition = 3;
// numericArgument counts from the switch: the width stands at 4 and the height at 5.
constexpr qsizetype kWidthArgument = 3;
constexpr qsizetype kHeightArgument = 4;

std::optional<double> dimension(const Arguments& arguments, qsizetype index)
{
    const std::optional<double> value = arguments.numericArgument(index);
    if (!value || !std::isfinite(*value) || *value < 1 || *value > MainPreviewRequest::kLargest)
        return std::nullopt;
    return value;
}

// The galleries keep their fitting size: a window smaller than one cuts it at its edges.
bool keepsFittingSize(const QString& view)
{
    return view == QStringLiteral("fields") || view == QStringLiteral("icons");
}

QWidget* content(const QString& view, ui::MainNav& nav)
{
    if (view == QStringLiteral("fields"))
        return new ui::FieldGallery;
    if (view == QStringLiteral("icons"))
        return new ui::IconGallery;
    if (view == QStringLiteral("feedback"))
        return new ui::FeedbackView(ui::FeedbackModel::make(), [] {});
    if (view == QStringLiteral("updates"))
        return new ui::UpdateGallery;
    if (view == QStringLiteral("menu"))
        return new ui::AccountMenuPreview(nav, account::Account::shared());
    if (view == QStringLiteral("share"))
        return new ui::SharePreview(ui::SharePreview::Shows::panel);
    if (view == QStringLiteral("cards"))
        return new ui::SharePreview(ui::SharePreview::Shows::cards);
    // A page by its name; anything else shows the general tab.
    nav.setPage(ui::mainPageFromRawValue(view).value_or(ui::MainPage::general));
    auto* main = new ui::MainView(nav, ui::Prefs::shared());
    if (!qEnvironmentVariableIsSet("QUILLON_PREVIEW_SCROLL"))
        ui::setStaticPreview(*main, true);
    return main;
}

// Encoded in memory and written whole, so that a FIFO or device at the path is refused instead
// of waited on; a failure is named on standard error.
bool writeImage(const QImage& image, const QString& path)
{
    const QByteArray png = image.isNull() ? QByteArray() : pill::encodePng(image);
    if (!png.isEmpty() && writeOutputFile(path, png))
        return true;
    printErrorLine(L(QStringLiteral("preview.writeFailed"), {path}));
    return false;
}

} // namespace

MainPreviewRequest mainPreviewRequest(const Arguments& arguments)
{
    MainPreviewRequest request;
    request.view = arguments.value(kViewPosition);
    request.output = arguments.value(kOutputPosition);
    const bool bothGiven = arguments.size() > kHeightArgument + 1;
    if (bothGiven) {
        request.size = {dimension(arguments, kWidthArgument).value_or(request.size.width()),
                        dimension(arguments, kHeightArgument).value_or(request.size.height())};
    }
    request.dark = arguments.list().mid(kViewPosition).contains(kDark);
    return request;
}

QString shotPath(const QString& output)
{
    return QString(output).replace(QStringLiteral(".png"), QStringLiteral("-shot.png"));
}

Task<int> runMainPreview(Arguments arguments)
{
    const MainPreviewRequest request = mainPreviewRequest(arguments);
    auto nav = std::make_unique<ui::MainNav>();
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Quillon"));
    QWidget* shown = content(request.view, *nav);
    shown->setParent(window.get());
    ui::applyAppearance(*window, request.dark ? std::optional(ui::Appearance::dark) : std::nullopt);
    const QSize size(qRound(request.size.width()), qRound(request.size.height()));
    // Exactly the size asked for: a page taller than it is cut at the bottom, as a window of
    // that size shows it; a gallery keeps its fitting size and is cut the same way.
    window->setFixedSize(size);
    const QSize fitting = shown->sizeHint();
    shown->setMinimumSize(0, 0);
    shown->setGeometry(
        QRect(QPoint(0, 0), keepsFittingSize(request.view) ? fitting.expandedTo(size) : size));
    // On screen, so that the server has the window's pixels for the second image.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().topLeft());
    window->show();
    co_await after(kSettle);
    if (qEnvironmentVariable("QUILLON_PREVIEW_SCROLL") == u"bottom" && scrollTallestToEnd(*shown))
        co_await after(kScrollSettle);

    const QImage grab = window->grab().toImage();
    if (!writeImage(grab, request.output))
        co_return 1;
    printLine(QStringLiteral("ok %1 %2 fitting %3 %4")
                  .arg(grab.width())
                  .arg(grab.height())
                  .arg(fitting.width())
                  .arg(fitting.height()));
    // Only an X server has the pixels of a mapped window; elsewhere there is no second image.
    if (QGuiApplication::platformName() == QStringLiteral("xcb") && window->isVisible()) {
        if (QScreen* screen = window->screen()) {
            const QPixmap shot = screen->grabWindow(window->winId());
            if (!shot.isNull() && !writeImage(shot.toImage(), shotPath(request.output)))
                co_return 1;
        }
    }
    // The cards' export reports every file it could not write, and the run then fails.
    if (auto* share = dynamic_cast<ui::SharePreview*>(shown);
        share && !share->exportFailures().empty()) {
        for (const ui::CardExportFailure& failure : share->exportFailures())
            printErrorLine(QStringLiteral("not written: %1: %2").arg(failure.path, failure.reason));
        co_return 1;
    }
    co_return 0;
}

} // namespace quillon::diagnostics
