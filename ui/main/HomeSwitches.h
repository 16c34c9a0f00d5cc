#pragma once
// The home page's two developer switches, read from the environment once on first use and then
// fixed for the life of the process: QUILLON_HOME_NEW = "1" shows the page as a user who never
// dictated sees it, whatever is stored; QUILLON_HOME_FLAT = "1" lays it out without scrolling,
// cut at the window's bottom. Any other value, or none, leaves each off.

namespace quillon::ui {

struct HomeSwitches
{
    bool newUserPreview = false;
    bool flatLayout = false;

    // The process's switches; while a test puts a HomeSwitches in place (ScopedOverride), that.
    static HomeSwitches current();
    // What the environment says now.
    static HomeSwitches fromEnvironment();
};

} // namespace quillon::ui
