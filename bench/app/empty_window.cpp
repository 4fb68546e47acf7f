// The baseline of the app's start: the cheapest Qt Quick window of the app's size, a QML
// window with one rectangle in it. It logs "first frame" once its first picture is shown, as
// the app does when its milestones are switched on.

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <memory>

Q_LOGGING_CATEGORY(emptyWindowLog, "zemora.milestones", QtWarningMsg)

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine, [](QObject* root) {
        auto* window = qobject_cast<QQuickWindow*>(root);
        if (!window) {
            return;
        }
        auto first = std::make_shared<QMetaObject::Connection>();
        *first = QObject::connect(window, &QQuickWindow::frameSwapped, window, [first] {
            QObject::disconnect(*first);
            qCInfo(emptyWindowLog, "first frame");
        });
    });
    engine.loadData(
        "import QtQuick\n"
        "Window { width: 440; height: 800; visible: true; Rectangle { anchors.fill: parent } }");
    return engine.rootObjects().isEmpty() ? 1 : QGuiApplication::exec();
}
