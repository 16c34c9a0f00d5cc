#include "app/Entry.h"
#include "app/ProcessSetup.h"
#include "core/ProcessExit.h"

int main(int argc, char** argv)
{
    quillon::app::setUpProcess();
    const int status = quillon::app::runEntry(argc, argv);
    // The entry has torn its services down in order; the libraries' statics are left to the end
    // of the process. Qt Multimedia 6.4's PulseAudio engine is one: its destructor closes the
    // server connection without the lock of the thread serving it, and libpulse aborts when that
    // thread is dispatching then (a device change, the end of a stream).
    quillon::exitWithoutStaticTeardown(status);
}
