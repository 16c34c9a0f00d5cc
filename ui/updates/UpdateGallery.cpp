/*
 * Drives a separate updater into each phase by replaying the reports of a scripted engine, then
 * lays out the real banner and check button over it. The constructor starts an updater, passes its
 * engine to reach, and only then creates the views, which hold references to that updater. The
 * widget owns the updaters through m_updaters.
 */
#include "ui/updates/UpdateGallery.h"

#include "support/SimUpdateEngine.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "ui/updates/UpdateViews.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr int kPadding = 24;
constexpr int kRowSpacing = 18;
constexpr int kBannerWidth = 208;
const QString kGalleryVersion = QStringLiteral("2.0");

using support::SimUpdateEngine;
using support::UpdatePhase;

// Plays the engine's reports up to the phase.
void reach(support::Updater& updater, SimUpdateEngine& engine, UpdatePhase phase)
{
    if (phase == UpdatePhase::none)
        return;
    support::UpdateDriver& driver = *engine.driver();
    if (phase == UpdatePhase::preparing) {
        // The callback is empty here, so nothing reports the update as ready and the updater stays
        // in this phase.
        driver.showUpdateFound({kGalleryVersion}, {}, [] {});
        return;
    }
    driver.showUpdateFound({kGalleryVersion}, {},
                           [&driver] { driver.showReadyToInstallAndRelaunch([] {}); });
    // Queued and installing take the same request; the busy answer given to start is what parts
    // them.
    if (phase != UpdatePhase::ready)
        updater.installWhenIdle();
}

} // namespace

UpdateGallery::UpdateGallery(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kRowSpacing);
    for (const auto& [phase, name] :
         {std::pair{UpdatePhase::none, "none"}, std::pair{UpdatePhase::preparing, "preparing"},
          std::pair{UpdatePhase::ready, "ready"}, std::pair{UpdatePhase::queued, "queued"},
          std::pair{UpdatePhase::installing, "installing"}}) {
        const bool busy = phase == UpdatePhase::queued;
        auto updater = std::make_unique<support::Updater>(
            support::UpdaterNeighbours{.isBundleWritable = [] { return true; }});
        auto engine = std::make_unique<SimUpdateEngine>();
        // The reference is taken before the move empties the pointer; the engine object itself
        // stays where it is.
        SimUpdateEngine& sim = *engine;
        updater->start(std::move(engine), [busy] { return busy; });
        reach(*updater, sim, phase);

        auto* row = new QHBoxLayout;
        row->setSpacing(kRowSpacing);
        row->addWidget(new PaletteText(QString::fromLatin1(name),
                                       {.size = 12, .colour = palette::kInkSecondary}, this));
        auto* banner = new UpdateBanner(*updater, this);
        banner->setFixedWidth(kBannerWidth);
        row->addWidget(banner);
        row->addWidget(new UpdateCheckButton(*updater, this));
        row->addStretch();
        column->addLayout(row);
        m_updaters.push_back(std::move(updater));
    }
    column->addStretch();
}

// The views go before their updaters.
UpdateGallery::~UpdateGallery()
{
    // QWidget would delete its children only after m_updaters is gone, leaving the views with
    // dangling references. Direct children suffice, since each deletes its own; a recursive list
    // would hold pointers already freed.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void UpdateGallery::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette::kCanvas.in(*this));
}

} // namespace quillon::ui
