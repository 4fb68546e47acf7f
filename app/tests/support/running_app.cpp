#include "support/running_app.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>

#include "router/app_router.h"
#include "state/session_notifier.h"

RunningApp::RunningApp(const QString& service, const QUrl& backend, const QStringList& languages)
    : store(service), providers(store, clock, configFor(backend)), host(providers, languages) {}

AppConfig RunningApp::configFor(const QUrl& backend) {
    AppConfig config = AppConfig::builtIn();
    config.bffBaseUrl = backend;
    config.ipEchoUrl = backend.resolved(QUrl(QStringLiteral("/ip")));
    return config;
}

QList<QQuickItem*> RunningApp::items() const {
    QList<QQuickItem*> all;
    if (host.window()) {
        QList<QQuickItem*> pending{host.window()->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem* next = pending.takeLast();
            all << next;
            pending << next->childItems();
        }
    }
    return all;
}

QQuickItem* RunningApp::item(const QString& objectName) const {
    QQuickItem* first = nullptr;
    for (QQuickItem* candidate : items()) {
        if (candidate->objectName() != objectName) {
            continue;
        }
        if (candidate->isVisible()) {
            return candidate;
        }
        if (!first) {
            first = candidate;
        }
    }
    return first;
}

bool RunningApp::showing(const QString& objectName) const {
    QQuickItem* found = item(objectName);
    return found && found->isVisible() && found->opacity() > 0;
}

QStringList RunningApp::visibleTexts() const {
    QStringList texts;
    for (QQuickItem* child : items()) {
        const QVariant text = child->property("text");
        if (child->isVisible() && text.metaType() == QMetaType::fromType<QString>() &&
            !text.toString().isEmpty()) {
            texts << text.toString();
        }
    }
    return texts;
}

QString RunningApp::describe() {
    const SessionState& state = providers.session().state();
    return QStringLiteral(
               "at %1; bootstrapping %2, authenticated %3, storage error '%4'; "
               "showing: %5")
        .arg(providers.router().location())
        .arg(state.bootstrapping)
        .arg(state.authenticated)
        .arg(state.storageError.value_or(QString()))
        .arg(visibleTexts().join(QStringLiteral(" | ")));
}

bool RunningApp::click(const QString& objectName) {
    QQuickItem* target = item(objectName);
    if (!target || !target->isVisible()) {
        return false;
    }
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(host.window(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

bool RunningApp::screenshot(const QString& name) const {
    const QString folder = qEnvironmentVariable("ZEMORA_SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(folder);
    const QImage image = host.window()->grabWindow();
    return !image.isNull() && image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString RunningApp::freshService() {
    return QStringLiteral("zemora-app-test-%1")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}
