/*
 * Logs navigations and the window's first frame at info level, which stays silent by default
 * because the category starts at warning.
 */
#include "app/milestones.h"

#include <QQuickWindow>
#include <memory>

#include "router/app_router.h"

Q_LOGGING_CATEGORY(milestonesLog, "zemora.milestones", QtWarningMsg)

namespace milestones {

void watchRouter(AppRouter& router) {
    QObject::connect(&router, &AppRouter::navigated, &router,
                     [&router] { qCInfo(milestonesLog, "route %s", qPrintable(router.location())); });
}

void watchWindow(QQuickWindow& window) {
    // Told once: the connection ends itself at the first frame.
    auto first = std::make_shared<QMetaObject::Connection>();
    *first = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [first] {
        // connect returns the handle after the lambda is built, so both share the place it is
        // stored in.
        QObject::disconnect(*first);
        qCInfo(milestonesLog, "first frame");
    });
}

}  // namespace milestones
