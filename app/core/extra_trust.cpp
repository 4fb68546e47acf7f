#include "core/extra_trust.h"

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <stdexcept>

void trustAlso(QNetworkRequest& request, const QList<QSslCertificate>& authorities) {
    if (authorities.isEmpty()) {
        return;
    }
    // The system's authorities are listed too: a configuration given authorities of its own
    // no longer loads the system's on demand.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + authorities);
    request.setSslConfiguration(ssl);
}

QList<QSslCertificate> readAuthorities(const QString& path) {
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (certificates.isEmpty()) {
        throw std::runtime_error(
            QStringLiteral("no PEM certificate could be read from %1").arg(path).toStdString());
    }
    return certificates;
}
