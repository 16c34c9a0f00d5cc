#pragma once
// The pill with its real window, which its set-up through the pill port shows, as at launch.

#include "app/PillAdapter.h"
#include "pill/PillWindow.h"

#include <memory>

namespace quillon::app::testing {

struct PillOnDesktop
{
    explicit PillOnDesktop(std::shared_ptr<LearnerPort> learner)
        : port(std::make_shared<PillAdapter>(
              pill, std::move(learner),
              [this] { window = std::make_unique<pill::PillWindow>(pill); },
              [this] { return window ? window->window().frameGeometry() : QRect(); }))
    {
    }
    PillOnDesktop(const PillOnDesktop&) = delete;
    PillOnDesktop& operator=(const PillOnDesktop&) = delete;

    std::shared_ptr<pill::PillController> pill = pill::PillController::make();
    std::unique_ptr<pill::PillWindow> window;
    std::shared_ptr<PillAdapter> port;
};

} // namespace quillon::app::testing
