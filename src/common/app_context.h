#pragma once
// The objects main creates for the whole run and hands to every window by reference.

class Dialogs;
class OperatorSetPoint;
class ParameterFile;
class RequestEngine;
class SetValueWriter;
struct LoadState;
struct Session;

struct AppContext
{
    ParameterFile &params;
    LoadState &load;
    RequestEngine &engine;
    Dialogs &dialogs;
    Session &session;
    SetValueWriter &writer;     // the one way a set value reaches the load
    OperatorSetPoint &setPoint; // the operator's mode and set values, shown by the front panel
};
