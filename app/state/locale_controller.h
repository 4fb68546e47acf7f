#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <optional>

#include "state/background_work.h"

class SecureStore;

// The user's language override: a language code ("en", "es") or none, meaning the system
// language. Kept in the secure store as the bare code.
class LocaleController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's providers")
    // Empty when the system language applies.
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY localeChanged)

public:
    static inline const QString localeOverrideKey = QStringLiteral("locale_override");

    // Starts reading the stored override without waiting; until it is read the state is none,
    // so the first frames use the system language.
    explicit LocaleController(SecureStore& store, QObject* parent = nullptr);

    const std::optional<QString>& locale() const { return locale_; }
    QString languageCode() const { return locale_.value_or(QString()); }

    // Publishes the choice at once, then stores it (none deletes the key). A failure of the
    // store passes on; the published choice stays.
    QCoro::Task<> set(std::optional<QString> languageCode);
    // For the views: "en", "es", or empty for the system language. Kept by the holder; a
    // failure to store the choice is swallowed, and the choice holds for this run.
    Q_INVOKABLE void setLanguage(const QString& languageCode);
    // Ends once the work the holder keeps has ended.
    QCoro::Task<> settled() { return background_.settled(); }

signals:
    void localeChanged();

private:
    QCoro::Task<> _load();
    void publish(std::optional<QString> languageCode);

    SecureStore& store_;
    std::optional<QString> locale_;
    // A choice made while the stored one was still being read wins over it.
    bool chosenDuringLoad_ = false;
    bool loaded_ = false;
    BackgroundWork background_;
};
