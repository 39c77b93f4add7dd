#include "plot/plot_log.h"

Q_LOGGING_CATEGORY(lcPlot, "loadmon.plot", QtInfoMsg)
