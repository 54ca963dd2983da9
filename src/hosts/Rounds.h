// Rounds: the show once, or again and again in one process (a kiosk), each round on a fresh Show.
#pragma once

#include <functional>

class Show;

// Plays a round on a fresh Show with `play` (the round's exit status); while `again` says so, the next round
// follows a round that reached the end of the show. A round ended otherwise (Escape, a close, a failure, an
// interrupt) is the last. The last round's status.
//
// A fresh Show a round, rather than a reset one: the schedule lets parts go as it plays, and a Show built whole
// is by its construction every piece as at program start, with nothing to keep in step as the Show grows.
int PlayRounds(const std::function<int(Show& show)>& play, const std::function<bool()>& again);
