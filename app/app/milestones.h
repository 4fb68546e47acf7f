#pragma once

#include <QLoggingCategory>

class AppRouter;
class QQuickWindow;

Q_DECLARE_LOGGING_CATEGORY(milestonesLog)

// Marks of the app's life as info lines of the logging category "zemora.milestones", off
// unless switched on (QT_LOGGING_RULES="zemora.milestones.info=true"): "first frame" once the
// window has shown its first picture, and "route <location>" each time the router reaches a
// location. Stamped with the time by a message pattern (QT_MESSAGE_PATTERN="%{time boot}
// %{message}"), they let an outside program time the app's start.
namespace milestones {
// Before the router's first navigation, so that the first route is seen.
void watchRouter(AppRouter& router);
// As soon as the window exists, before it is first drawn.
void watchWindow(QQuickWindow& window);
}  // namespace milestones
