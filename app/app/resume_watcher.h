#pragma once

#include <QObject>
#include <functional>

// Calls `onResumed` each time the application comes back to the foreground: it becomes
// active again after having been inactive, hidden or suspended. The first activation after
// start is not a return and is ignored.
class ResumeWatcher : public QObject {
    Q_OBJECT

public:
    explicit ResumeWatcher(std::function<void()> onResumed, QObject* parent = nullptr);

public slots:
    void applicationStateChanged(Qt::ApplicationState state);

private:
    std::function<void()> onResumed_;
    bool wasActive_ = false;
    bool leftForeground_ = false;
};
