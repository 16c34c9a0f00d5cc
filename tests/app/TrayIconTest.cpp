// The tray icon over many refreshes: each state keeps the icon drawn for it, so that the panel's
// paint at every state change holds no more memory, and a changed colour draws it anew.
#include "app/TrayStatusItem.h"

#include "app/scene/StandIns.h"
#include "platform/MemoryDefaults.h"
#include "pointing/PointerColor.h"
#include "tests/support/ProcessMemory.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace quillon::app {
namespace {

using testing::heapInUse;

// A panel's tray slot, smaller than the icon's image, so Qt scales the image to paint it.
constexpr int kPanelSlot = 22;
// Refreshes before the measure, for the caches that fill once.
constexpr int kSettlingRefreshes = 10;
constexpr int kMeasuredRefreshes = 200;
constexpr int kMeasuredRounds = 3;
// Far below a scaled copy of the icon for each measured refresh.
constexpr std::int64_t kHeapSlackBytes = 16 * 1024;

// What the panel does with the icon at every change: paints it at the slot's size.
void paintAsThePanel(const QIcon& icon)
{
    QImage slot(kPanelSlot, kPanelSlot, QImage::Format_ARGB32_Premultiplied);
    slot.fill(Qt::transparent);
    QPainter painter(&slot);
    icon.paint(&painter, slot.rect());
}

class TrayIconTest : public ::testing::Test
{
protected:
    void refreshAndPaint(int times)
    {
        for (int i = 0; i < times; ++i) {
            m_item.refresh();
            paintAsThePanel(m_item.icon());
        }
    }

    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    StandInSet m_standIns;
    DictationController m_controller{m_standIns.ports()};
    TrayStatusItem m_item{m_controller};
};

TEST_F(TrayIconTest, RefreshesOfAStateHoldNoMoreMemory)
{
    if (!testing::kGlibcHeap)
        GTEST_SKIP() << testing::kNotGlibcHeap;
    refreshAndPaint(kSettlingRefreshes);
    // The least growth of a few rounds: a leak grows in every round, while a one-time allocation
    // of the process (a desktop's answer arriving meanwhile) lands in one at most.
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (int round = 0; round < kMeasuredRounds; ++round) {
        const std::int64_t before = heapInUse();
        refreshAndPaint(kMeasuredRefreshes);
        least = std::min(least, heapInUse() - before);
    }
    EXPECT_LT(least, kHeapSlackBytes)
        << kMeasuredRefreshes << " refreshes of the idle icon, each painted in the panel";
}

TEST_F(TrayIconTest, AChangedColourDrawsTheIconAnew)
{
    m_item.refresh();
    const qint64 first = m_item.icon().cacheKey();
    m_item.refresh();
    EXPECT_EQ(m_item.icon().cacheKey(), first) << "the same colours";

    PointerColor(PointerColor::blue).save();
    m_item.refresh();
    const qint64 afterPointer = m_item.icon().cacheKey();
    EXPECT_NE(afterPointer, first) << "another pointer colour";

    const QPalette original = QGuiApplication::palette();
    QPalette inverted = original;
    inverted.setColor(QPalette::Active, QPalette::WindowText,
                      original.color(QPalette::Active, QPalette::WindowText) == Qt::white
                          ? Qt::black
                          : Qt::white);
    QGuiApplication::setPalette(inverted);
    m_item.refresh();
    EXPECT_NE(m_item.icon().cacheKey(), afterPointer) << "another panel ink";
    QGuiApplication::setPalette(original);
}

} // namespace
} // namespace quillon::app
