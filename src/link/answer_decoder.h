#pragma once
// The receive path without the port: gathering the bytes of one answer and decoding it into
// LoadState. Pure functions, so every split, left-over and misfit can be tried as a table.

#include "link/load_state.h"

#include <QByteArray>

namespace answer {

// What the bytes gathered so far amount to, against the request in flight.
enum class Outcome {
    Incomplete, // no frame with a good CRC yet: keep gathering
    Accepted,   // the answer to the request in flight
    Exception,  // the load refused the request
    Foreign,    // a complete frame that answers something else: dropped
};

struct Step
{
    Outcome outcome = Outcome::Incomplete;
    QByteArray frame; // the frame taken out of the buffer, unless Incomplete
};

// Appends `bytes` to `buffer`. Nothing marks the end of a frame but a good CRC over everything
// gathered since the send: then the frame leaves the buffer and is judged against `request`
// (empty when nothing is outstanding, so any frame is foreign).
Step gather(QByteArray &buffer, const QByteArray &bytes, const QByteArray &request);

// What an accepted answer changed.
enum class Decoded {
    Nothing,
    ModeModel,
    Measurements,
    Maxima,
    Presets,
    ControlCoils,
    Input,
    Faults,
    Capacity
};

struct Result
{
    Decoded decoded = Decoded::Nothing;
    bool inputForcedOff = false;            // an OV, OC or OP flag switched the input off
    double ccMax = 0, cvMax = 0, cwMax = 0; // the maxima belong to the system parameters
};

// Decodes an accepted answer to a request of `kind` into `load`.
Result decode(const QByteArray &frame, RequestKind kind, LoadState &load);

} // namespace answer
