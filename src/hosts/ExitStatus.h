// ExitStatus: how a run of the show ends for the program that ran it.
#pragma once

class Show;

// The program's exit status after a run: 1 after a fatal error, 128 + signal after an interrupt, otherwise 0.
int ExitStatus(const Show& show);
