#pragma once
// The exchange that brings a load up on an open port, in the pieces its users put together: the
// main window's connect sequence takes the load under PC control and reads everything it shows;
// loadctl reads the same things and takes the load only when a command changes it. Each piece
// asks in the order and with the waits the load is known to answer in.

class RequestEngine;

namespace connect_exchange {

// Lets the line settle, then asks the load its mode and model, a second time when the first
// brought no model. True when the load answered.
bool readModeAndModel(RequestEngine &engine);

// Takes the load under PC control (its remote coil on).
void takeLoad(RequestEngine &engine);

// Writes the operator's maxima and has the load apply them, then gives it time to do so.
void writeMaxima(RequestEngine &engine, double cvMax, double ccMax, double cwMax);

// Reads what the windows show of the load: its maxima, its preset set values, the remote, lock
// and sense coils and the input.
void readSettings(RequestEngine &engine);

} // namespace connect_exchange
