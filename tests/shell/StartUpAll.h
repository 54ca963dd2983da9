// StartUpAll: runs start-up to its end as a host would, the final pause passed on the virtual clock.
#pragma once

#include "platform/HeadlessBackend.h"
#include "shell/Runner.h"
#include "shell/Show.h"

// Ready, or Failed once a phase stopped start-up.
inline StartUpState StartUpAll(Show& show, platform::HeadlessBackend& headless)
{
    BeginRun(show, 0, 0);
    for (;;) {
        const StartUpState state = StartUpStep(show);
        if (state == StartUpState::Ready || state == StartUpState::Failed) return state;
        if (state == StartUpState::Pausing) headless.clock += 100;
    }
}
