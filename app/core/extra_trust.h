#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

class QNetworkRequest;

// Certificate authorities that a request trusts besides the system's. The product has none;
// only a test build may be given one (AppConfig). Nothing here loosens the checks of a
// certificate: it must still name the host, be in its validity period and lead to a trusted
// authority.
void trustAlso(QNetworkRequest& request, const QList<QSslCertificate>& authorities);

// The PEM certificates in `path`; throws std::runtime_error when there are none.
QList<QSslCertificate> readAuthorities(const QString& path);
