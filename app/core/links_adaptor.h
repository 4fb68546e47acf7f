#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QUrl>

class ActiveLocalizations;
class AppConfig;

// The website and channel addresses for QML, in the language the app shows.
class LinksAdaptor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app from its configuration")

public:
    // The website is on the backend's origin, `bffBaseUrl`; the channel is
    // `telegramChannelUrl`.
    LinksAdaptor(const AppConfig& config, const ActiveLocalizations& localizations,
                 QObject* parent = nullptr);

    Q_INVOKABLE QUrl siteUri(const QString& path) const;
    // An empty account number gives the page without one.
    Q_INVOKABLE QUrl topupUri(const QString& accountNumber) const;
    // Whether the browser was opened.
    Q_INVOKABLE bool openTopup(const QString& accountNumber) const;
    Q_INVOKABLE bool openTelegramChannel() const;

private:
    QUrl siteOrigin_;
    QUrl telegramChannel_;
    const ActiveLocalizations& localizations_;
};
