#include "app/MainWindowAdapter.h"

namespace quillon::app {

MainWindowAdapter::MainWindowAdapter(std::shared_ptr<WindowsPort> window, HealthSource health)
    : m_window(std::move(window))
    , m_health(std::move(health))
{
}

void MainWindowAdapter::showMain(MainPage page)
{
    m_window->showMain(page);
    // Once started it keeps running; a later show only asks for a fresh check.
    m_health().start();
}

} // namespace quillon::app
