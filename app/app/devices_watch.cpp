/*
 * Relays the changes of one shared source as its own signal, with the source taken from the
 * engine's scope.
 */
#include "app/devices_watch.h"

#include <QQmlEngine>

#include "app/app_scope.h"

DevicesWatch::DevicesWatch(QObject* parent) : QObject(parent) {}

DevicesWatch::~DevicesWatch() {
    QObject::disconnect(connection_);
}

void DevicesWatch::hold(Source source) {
    // Other holders may keep the old source alive, so its signal is cut before the switch.
    QObject::disconnect(connection_);
    source_ = std::move(source);
    if (source_) {
        connection_ =
            connect(source_.get(), &AsyncValueBase::changed, this, &DevicesWatch::changed);
        source_->watch();
    }
    emit changed();
}

void DevicesWatch::invalidate() {
    if (source_) {
        source_->invalidate();
    }
}

void DevicesWatch::componentComplete() {
    if (AppScope* scope = AppScope::of(qmlEngine(this))) {
        hold(scope->devices());
    }
}
