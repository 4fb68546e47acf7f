/*
 * Builds the app's settings from compiled-in values and lets environment variables replace some of
 * them. Loading starts from the built-in set and overwrites one field at a time, so whatever is
 * not overridden keeps its default. Bad web addresses and unreadable certificate files both
 * surface as AppConfigError, with the variable's name in the text.
 */
#include "core/config.h"

#include <exception>

#include "config_defaults.h"
#include "core/extra_trust.h"
#include "vpn/windows_pipe.h"

namespace {

QUrl overrideOrDefault(const QProcessEnvironment& environment, const char* variable,
                       const QUrl& builtIn) {
    const QString name = QString::fromLatin1(variable);
    const QString value = environment.value(name).trimmed();
    // Unset, empty and blank variables all mean no override.
    if (value.isEmpty()) {
        return builtIn;
    }
    const QUrl url(value, QUrl::StrictMode);
    const bool webAddress =
        url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    if (!webAddress) {
        throw AppConfigError(QStringLiteral("%1 must be an http(s) address, got \"%2\"")
                                 .arg(name, value)
                                 .toStdString());
    }
    return url;
}

}  // namespace

AppConfig AppConfig::builtIn() {
    // QStringLiteral accepts only string literals, so the address macros must expand to quoted
    // text.
    return AppConfig{
        .bffBaseUrl = QUrl(QStringLiteral(ZEMORA_DEFAULT_BFF_BASE_URL)),
        .ipEchoUrl = QUrl(QStringLiteral(ZEMORA_DEFAULT_IP_ECHO_URL)),
        .telegramChannelUrl = QUrl(QStringLiteral(ZEMORA_DEFAULT_TELEGRAM_CHANNEL_URL)),
        .servicePipeName = QString::fromStdString(zemora::defaultServicePipeName()),
        .extraTrustedCertificates = {},
    };
}

QString AppConfig::extraCaFileVariable() {
    // Kept as plain bytes in the program, where the package's check looks for it.
    static constexpr const char* name = ZEMORA_EXTRA_CA_FILE_VARIABLE;
    return QString::fromLatin1(name);
}

AppConfig AppConfig::load(const QProcessEnvironment& environment) {
    AppConfig config = builtIn();
    config.bffBaseUrl = overrideOrDefault(environment, bffBaseUrlVariable, config.bffBaseUrl);
    config.ipEchoUrl = overrideOrDefault(environment, ipEchoUrlVariable, config.ipEchoUrl);
    // The channel name is taken as given apart from trimming, since it is no web address and has
    // no form to check here.
    const QString pipe = environment.value(QString::fromLatin1(servicePipeVariable)).trimmed();
    if (!pipe.isEmpty()) {
        config.servicePipeName = pipe;
    }
    // Empty in the product, which then has no variable to read.
    const QString caVariable = extraCaFileVariable();
    // An empty variable name skips the lookup, which leaves the certificate list empty as built
    // in.
    const QString caFile =
        caVariable.isEmpty() ? QString() : environment.value(caVariable).trimmed();
    if (!caFile.isEmpty()) {
        // readAuthorities throws a plain std::runtime_error naming just the path; rethrowing it as
        // AppConfigError adds the variable and gives callers of load() one type to catch for bad
        // overrides.
        try {
            config.extraTrustedCertificates = readAuthorities(caFile);
        } catch (const std::exception& failure) {
            throw AppConfigError(QStringLiteral("%1: %2")
                                     .arg(caVariable, QString::fromUtf8(failure.what()))
                                     .toStdString());
        }
    }
    return config;
}
