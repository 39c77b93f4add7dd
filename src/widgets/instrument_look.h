#pragma once
// The shared look of the instrument widgets: a dark front panel with lit read-outs. Every widget
// takes its colours from here so the panel stays one piece when a colour is tuned.

#include <QColor>
#include <QFont>

namespace instrument_look {

QColor panel();     // face of displays, knob dial and switch plates
QColor panelEdge(); // rim and bezel lines
QColor readout();   // lit segments and read-out texts
QColor scale();     // tick marks and tick labels on the dark face
QColor accent();    // knob pointer, focus ring, lit buttons
QColor ledOn();     // default lit LED
QColor ledOff();    // default dark LED

// `base` with its size set in pixels (at least 1), so texts follow the widget's size.
QFont fontWithPixelSize(const QFont &base, double pixels);

} // namespace instrument_look
