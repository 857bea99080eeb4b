#pragma once
// SIGINT, SIGTERM and SIGHUP (on Windows the console's Ctrl+C, Ctrl+Break and close events)
// become a request to stop, which the program grants where it can stop cleanly, as it does
// the Exit button's; a second SIGINT, SIGTERM or SIGHUP ends the program at once. A write to
// a closed pipe fails with an error instead of ending the program. Signals that the program
// was started with ignored (nohup, background jobs) stay ignored; programs it starts get the
// systems' defaults.
namespace ostv {

void InstallStopSignals();

// Whether a stop was asked for since InstallStopSignals.
bool StopSignalled();

// The work that a stop waits for has ended. On Windows a console that is being closed lets
// the program finish within the few seconds the system allows.
void StopSignalsDone();

}  // namespace ostv
