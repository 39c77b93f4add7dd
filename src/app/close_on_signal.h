#pragma once
// SIGTERM and SIGINT close the main window the normal way, as its close button does: a run under
// way ends first, then the load goes back to its front panel and the parameter file is written.
// The signal only writes a byte to a socket; the window is closed from the event loop.

class QWidget;

void closeOnTerminate(QWidget &window);
