#pragma once
// The link's state in the operator's words: the status bar text and the dialog that stops a
// function from starting while the load does not answer.

#include <QString>

class Dialogs;
class RequestEngine;

// "Comm Sucessful" / "Comm Waiting..." and their Chinese texts.
QString commStatusText(bool ok, int language);

// True (after an error box) when the load is not answering: callers then abandon their action.
bool MessageDlgCommFailed(const RequestEngine &engine, Dialogs &dialogs, int language);
