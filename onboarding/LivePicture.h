#pragma once
// A small drawing that moves with the wall clock: it repaints once per display frame while it is
// on screen and not at all otherwise. What it draws is a pure function of the frame's time.

#include <QWidget>

#include <memory>

namespace quillon {
class FrameTicker;
}

namespace quillon::onboarding {

class LivePicture : public QWidget
{
public:
    explicit LivePicture(QWidget* parent = nullptr);
    ~LivePicture() override;

    // The wall clock in seconds, the time a frame draws.
    static double frameSeconds();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<FrameTicker> m_ticker;
};

} // namespace quillon::onboarding
