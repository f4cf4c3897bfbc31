/*
 * Logs two start-up milestones, connecting to them only if the category's info level is on when
 * the call is made; otherwise start-up gains no connections at all.
 */
#include "startup_trace.h"

#include "startup_milestones.h"

namespace sepal {

Q_LOGGING_CATEGORY(startupLog, "sepal.startup", QtWarningMsg)

void traceStartup(StartupMilestones &milestones) {
    if (!startupLog().isInfoEnabled())
        return;
    QObject::connect(&milestones, &StartupMilestones::firstFrame, &milestones,
                     [] { qCInfo(startupLog, "first frame"); });
    QObject::connect(&milestones, &StartupMilestones::firstScreenDrawn, &milestones,
                     [] { qCInfo(startupLog, "first screen"); });
}

} // namespace sepal
