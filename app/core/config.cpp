/*
 * Builds the settings in two steps: the compiled-in values first, then the environment's overrides
 * on top. Web addresses are checked and a bad one throws, so load() returns either a complete
 * configuration or none.
 */
#include "core/config.h"

#include "config_defaults.h"
#include "vpn/windows_pipe.h"

namespace {

QUrl overrideOrDefault(const QProcessEnvironment& environment, const char* variable,
                       const QUrl& builtIn) {
    const QString name = QString::fromLatin1(variable);
    const QString value = environment.value(name).trimmed();
    // A variable that is unset, empty or only white space counts as no override.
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
    return AppConfig{
        .bffBaseUrl = QUrl(QStringLiteral(ZEMORA_DEFAULT_BFF_BASE_URL)),
        .ipEchoUrl = QUrl(QStringLiteral(ZEMORA_DEFAULT_IP_ECHO_URL)),
        .telegramChannelUrl = QUrl(QStringLiteral(ZEMORA_DEFAULT_TELEGRAM_CHANNEL_URL)),
        .servicePipeName = QString::fromStdString(zemora::defaultServicePipeName()),
    };
}

AppConfig AppConfig::load(const QProcessEnvironment& environment) {
    AppConfig config = builtIn();
    config.bffBaseUrl = overrideOrDefault(environment, bffBaseUrlVariable, config.bffBaseUrl);
    config.ipEchoUrl = overrideOrDefault(environment, ipEchoUrlVariable, config.ipEchoUrl);
    const QString pipe = environment.value(QString::fromLatin1(servicePipeVariable)).trimmed();
    // The channel name is taken as given apart from trimming, since it is not a web address.
    if (!pipe.isEmpty()) {
        config.servicePipeName = pipe;
    }
    return config;
}
