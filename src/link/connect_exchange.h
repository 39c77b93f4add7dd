#pragma once
// The exchange that brings a load up on an open port, in the pieces its users put together: the
// main window's connect sequence takes the load under PC control and reads everything it shows;
// loadctl reads the same things and takes the load only when a command changes it. Each piece
// asks in the order and with the waits the load is known to answer in.
//
// Each piece is a step of a sequence that holds the line.

#include "link/link_sequence.h"

class RequestEngine;

namespace connect_exchange {

// 1. The line settles for 100 ms. 2. The load is asked its mode and model. 3. It is asked once
// more when the first answer brought no model. `answered` ends true when the load answered.
LinkSequence modeAndModelSteps(RequestEngine &engine, bool *answered);

// Takes the load under PC control (its remote coil on).
LinkSequence takeLoadSteps(RequestEngine &engine);

// 1. The operator's maxima are written. 2. The load is told to apply them. 3. It has 200 ms to
// do so.
LinkSequence writeMaximaSteps(RequestEngine &engine, double cvMax, double ccMax, double cwMax);

// Reads what the windows show of the load, in this order: its maxima, its preset set values, the
// remote, lock and sense coils, the input.
LinkSequence readSettingsSteps(RequestEngine &engine);

} // namespace connect_exchange
