#pragma once
// OperatorSetPoint: the operator's setting of the load, in one place. It holds the operation mode
// (1 CV, 2 CC, 3 CR, 4 CW) and the four stored set values (kept in LoadState, where the load's
// answers put them), knows each mode's maximum (the operator's CV_MAX .. CW_MAX) and unit (CR's
// follows the language), and makes the operator's write of the current setting: the value the
// operator has entered for the shown mode goes to the load with the mode's command.
//
// The front panel shows it: its knob and displays follow the mode and value, and what the operator
// turns or types goes in through enter(). Every page and run asks it for maxima and units, follows
// modeChanged(), and sets the load back to the operator's setting with write() or
// operatorWriteSteps().

#include "link/link_sequence.h"

#include <QObject>
#include <QPointer>
#include <QString>

class RequestEngine;
class SetValueWriter;
struct LoadState;
struct Session;

class OperatorSetPoint : public QObject
{
    Q_OBJECT

public:
    OperatorSetPoint(LoadState &load, RequestEngine &engine, SetValueWriter &writer, const Session &session,
                     QObject *parent = nullptr);

    // ---- mode, values, maxima, units
    int mode() const;
    // Makes `mode` (1..4) current, also when it already is; sends nothing. Any other number is
    // ignored.
    void setMode(int mode);
    // The mode has just become CW and no write has gone out since.
    bool cwEntryPending() const { return m_cwEntryPending; }
    // The stored set value of a mode (0 outside 1..4).
    double value(int mode) const;
    // The operator's maximum of a mode (CV_MAX, CC_MAX, CR_MAX, CW_MAX); 0 outside 1..4.
    double maximum(int mode) const;
    // "V", "A", the resistance unit of the language, or "W"; empty outside 1..4.
    QString unitText(int mode) const;

    // ---- the operator's entry and write
    // The value the operator has entered for the shown mode, not yet written (what the knob shows).
    double entry() const { return m_entry; }
    // The operator turned or typed `value` for the shown mode. Nothing is sent.
    void enter(double value);
    // `value` entered for the shown mode as the operator's action, then written: the front panel
    // shows it (and tells when it is above the maximum).
    void apply(double value);
    // The one set-value write as an operator action: the entry becomes the shown mode's set value
    // and goes to the load with the mode command once the line is free. A later one that comes
    // before then replaces it, so what goes out is what the window shows at its turn.
    void write();
    // apply() as steps of a caller's sequence, on the caller's hold of the line.
    LinkSequence applySteps(double value, bool *confirmed = nullptr);
    // The write of the entry under the current mode, as steps of a caller's sequence. `confirmed`,
    // when given, ends true only when the load answered every frame.
    LinkSequence writeSteps(bool *confirmed = nullptr);
    // write()'s steps for a caller's sequence: what the load did not take goes back to what it has
    // (writeRefused() tells the window).
    LinkSequence operatorWriteSteps();

    // The window that shows the set-point: a queued operator write ends with it.
    void setView(QObject *view) { m_view = view; }

signals:
    // The mode became current (also when re-applied).
    void modeChanged(int mode);
    // A mode's stored set value changed.
    void valueChanged(int mode, double value);
    // apply(): the operator entered `value` for `mode`.
    void applied(int mode, double value);
    // A write takes `value` for `mode` at its turn.
    void writing(int mode, double value);
    // The load did not take an operator write: the stored values are back to what it last
    // confirmed, and `mode` is the mode it has.
    void writeRefused(int mode);

private:
    void storeValue(int mode, double value);

    LoadState &m_load;
    RequestEngine &m_engine;
    SetValueWriter &m_writer;
    const Session &m_session;
    QPointer<QObject> m_view;
    bool m_cwEntryPending = false;
    double m_entry = 0;
    // What the load last confirmed: its mode, and the set value of each mode (index mode - 1).
    // An operator's write it does not answer puts the setting back to this.
    struct Confirmed
    {
        int mode = 0; // 0 until the load has told or taken one
        double setValue[4] = {};
        bool known[4] = {};
    } m_confirmed;
};
