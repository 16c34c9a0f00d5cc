#include "app/AppDelegate.h"

namespace quillon::app {

void AppDelegate::applicationDidFinishLaunching() {}

void AppDelegate::applicationWillTerminate() {}

} // namespace quillon::app
