#pragma once
// SIGTERM, SIGINT and SIGHUP close the program as its user would: the signal
// handler only writes to a pipe; the event loop reads it and closes every
// window (the program then ends when its last window has closed), or quits a
// program without windows. A window may refuse, as it does for the user. After
// the first signal the default action is back, so a second one ends the
// program at once.

// Call after the application object is made; false when the pipe or the
// handlers could not be set up.
bool CloseWindowsOnTerminationSignals();
