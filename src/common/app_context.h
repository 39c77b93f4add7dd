#pragma once
// The objects main creates for the whole run and hands to every window by reference.

class Dialogs;
class ParameterFile;
class RequestEngine;
struct LoadState;
struct RunFlags;
struct Session;

struct AppContext
{
    ParameterFile &params;
    LoadState &load;
    RunFlags &run;
    RequestEngine &engine;
    Dialogs &dialogs;
    Session &session;
};
