#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <memory>

#include "api/service_models.h"
#include "state/async_value.h"

// A view's hold on the account's devices. While any watch exists the list is kept and
// shared; when the last one goes the list is released, and the next watch fetches it anew.
// Declared in a view, it lives and goes with that view; it finds the app's providers
// through its QML engine when the view is complete.
class DevicesWatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    // A DevicesResponse; undefined while there is none.
    Q_PROPERTY(QVariant value READ value NOTIFY changed)

public:
    using Source = std::shared_ptr<AsyncValue<DevicesResponse>>;

    explicit DevicesWatch(QObject* parent = nullptr);
    ~DevicesWatch() override;

    // Holds `source` and starts its fetch when it has not begun; what a view's watch does
    // when it is complete.
    void hold(Source source);

    bool loading() const { return source_ && source_->loading(); }
    bool hasError() const { return source_ && source_->hasError(); }
    QString errorText() const { return source_ ? source_->errorText() : QString(); }
    bool hasValue() const { return source_ && source_->hasValue(); }
    QVariant value() const { return source_ ? source_->qmlValue() : QVariant(); }

    // Fetches the list again, for "Retry" and after a device was removed.
    Q_INVOKABLE void invalidate();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    Source source_;
    QMetaObject::Connection connection_;
};
