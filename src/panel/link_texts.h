#pragma once
// The link's state in the operator's words: the status bar texts, the dialog that stops a function
// from starting while the load does not answer, and what the load's protection did.

#include <QString>

class Dialogs;
class RequestEngine;
struct LoadState;

// "Comm Sucessful" / "Comm Waiting..." and their Chinese texts; while the load does not answer
// and the displays still hold its last readings (`stale`), the text says they are not live.
QString commStatusText(bool ok, int language, bool stale = false);

// True (after an error box) when the load is not answering: callers then abandon their action.
bool MessageDlgCommFailed(const RequestEngine &engine, Dialogs &dialogs, int language);

// A protection of the load has tripped: over-current, over-voltage, over-power, over-temperature
// or reverse voltage. The unregulated state is no trip.
bool protectionTripped(const LoadState &load);
// The system status while a protection has tripped ("Protection: OV, OT" in English, the names of the
// protections in Chinese);
// empty while none has.
QString protectionStatusText(const LoadState &load, int language);
// Why a run ended ("Stopped: over-voltage protection tripped").
QString protectionStopText(const LoadState &load, int language);
// A switch whose write the load did not answer: it stays as it was. `label` names the position
// the operator asked for ("Input ON").
QString switchNotConfirmedText(const QString &label, int language);
// A set-value write the load did not answer: the window shows again what the load has, the
// mode `modeName` with `value` (as the display shows it, with its unit).
QString setValueNotConfirmedText(const QString &modeName, const QString &value, int language);
