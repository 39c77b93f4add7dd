#pragma once
// Writing the SystemPara section: the operation mode in memory lives in LoadState, so it is
// taken from there before the section is written.

#include "config/parameter_file.h"
#include "link/load_state.h"

inline bool WriteSystemPara(ParameterFile &params, const LoadState &load)
{
    params.systemPara().OperationMode = load.operationMode;
    return params.WriteSystemPara();
}
