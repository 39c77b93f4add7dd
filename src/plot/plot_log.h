#pragma once
// The plot subsystem's logging category, "loadmon.plot".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlot)
