#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QUrl>
#include <stdexcept>

// The app's build-time settings. The backend origin, the IP-echo address and the service's
// channel may be overridden at start through the environment, for development and tests;
// nothing else is configurable.
class AppConfig {
public:
    // Origin of the backend API; the website lives on the same origin.
    QUrl bffBaseUrl;
    // Public service that answers a GET with the caller's address as plain text.
    QUrl ipEchoUrl;
    QUrl telegramChannelUrl;
    // The service's control channel: its pipe on Windows, its socket on Linux.
    QString servicePipeName;
    // Certificate authorities trusted besides the system's. Always empty in the product: only
    // a test build (ZEMORA_TRUST_EXTRA_CA) reads them, from the PEM file named by
    // extraCaFileVariable(), so that its suites can speak HTTPS to the stand-in backend.
    QList<QSslCertificate> extraTrustedCertificates;

    static constexpr const char* bffBaseUrlVariable = "ZEMORA_BFF_BASE_URL";
    static constexpr const char* ipEchoUrlVariable = "ZEMORA_IP_ECHO_URL";
    static constexpr const char* servicePipeVariable = "ZEMORA_PIPE";
    // The variable naming an extra authority's file; empty in a build that reads none.
    static QString extraCaFileVariable();

    // The values compiled into this build.
    static AppConfig builtIn();

    // The built-in values with the overrides found in `environment` applied. An override
    // that is set but is not an http(s) address (or an extra authority's file that holds no
    // certificate) throws AppConfigError: starting against
    // the production backend because of a typo would be worse than not starting.
    static AppConfig load(
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
};

class AppConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
