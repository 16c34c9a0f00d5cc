/*
 * Ties repainting to visibility: a frame ticker exists only between show and hide, and subclasses
 * draw from frameSeconds(), which a set preview time overrides.
 */
#include "onboarding/LivePicture.h"

#include "core/Clock.h"
#include "pointing/FrameTicker.h"

#include <chrono>

namespace quillon::onboarding {

LivePicture::LivePicture(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Defaulted here because the header only forward-declares FrameTicker, and unique_ptr needs the
// complete type to delete it.
LivePicture::~LivePicture() = default;

std::optional<double>& LivePicture::previewTime()
{
    static std::optional<double> time;
    return time;
}

double LivePicture::frameSeconds()
{
    if (previewTime())
        return *previewTime();
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(currentClock().wallTime().time_since_epoch())
        .count();
}

void LivePicture::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A repeated show keeps the running ticker.
    if (!m_ticker)
        m_ticker = FrameTicker::make(screen(), [this] { update(); });
}

void LivePicture::hideEvent(QHideEvent* event)
{
    if (m_ticker)
        m_ticker->stop();
    m_ticker.reset();
    QWidget::hideEvent(event);
}

} // namespace quillon::onboarding
