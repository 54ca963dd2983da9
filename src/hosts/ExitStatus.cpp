// ExitStatus: the run's record and the interrupt flag turned into the program's status.
#include "hosts/ExitStatus.h"

#include "platform/Platform.h"
#include "shell/Show.h"

int ExitStatus(const Show& show)
{
    if (show.record.fatalErrors) return 1;
    return platform::InterruptRequested() ? 128 + platform::InterruptSignal() : 0;
}
