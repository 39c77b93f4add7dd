#pragma once
// Logging category of the parameter file layer ("loadmon.config").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcConfig)
