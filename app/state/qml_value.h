#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "api/service_models.h"

// How the asynchronous values look to QML: texts as strings, records as their gadgets, and
// lists as arrays of gadgets, which QML reads element by element with their properties.
inline QVariant toQmlValue(const QString& value) {
    return value;
}

inline QVariant toQmlValue(const DevicesResponse& value) {
    return QVariant::fromValue(value);
}

inline QVariant toQmlValue(const QList<ServerInfo>& value) {
    QVariantList list;
    list.reserve(value.size());
    for (const ServerInfo& server : value) {
        list.append(QVariant::fromValue(server));
    }
    return list;
}

inline QVariant toQmlValue(int value) {
    return value;
}
