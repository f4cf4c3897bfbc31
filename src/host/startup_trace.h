#pragma once

#include <QLoggingCategory>

namespace sepal {

class StartupMilestones;

Q_DECLARE_LOGGING_CATEGORY(startupLog)

// Tells on the logging category "sepal.startup" (off unless QT_LOGGING_RULES switches on its info
// level) when the window's first frame and the first screen after the loading page have been
// drawn, so that start-up can be timed from outside on the real program.
void traceStartup(StartupMilestones &milestones);

} // namespace sepal
