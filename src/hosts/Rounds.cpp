// Rounds: each Show lives for its round alone; everything it holds goes before the next one is built.
#include "hosts/Rounds.h"

#include "platform/Platform.h"
#include "shell/Show.h"

#include <memory>

int PlayRounds(const std::function<int(Show& show)>& play, const std::function<bool()>& again)
{
    for (;;) {
        auto show = std::make_unique<Show>();
        const int status = play(*show);
        const bool ended = show->record.reachedEnd;
        show.reset();
        if (status != 0 || !ended || platform::InterruptRequested() || !again()) return status;
    }
}
