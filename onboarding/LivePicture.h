#pragma once
// A small drawing that moves with the wall clock: it repaints once per display frame while it is
// on screen and not at all otherwise. What it draws is a pure function of the frame's time.

#include <QWidget>

#include <memory>
#include <optional>

namespace quillon {
class FrameTicker;
}

namespace quillon::onboarding {

class LivePicture : public QWidget
{
public:
    explicit LivePicture(QWidget* parent = nullptr);
    ~LivePicture() override;

    // The time a frame draws: the wall clock in seconds, or the preview's fixed time.
    static double frameSeconds();
    // Set by the onboarding preview: every frame of every picture shows this time.
    static std::optional<double>& previewTime();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<FrameTicker> m_ticker;
};

} // namespace quillon::onboarding
