#pragma once

#include <QString>
#include <QStringList>

// Takes out of a text what must never leave the machine in a log or a support message: the
// session token, the account number and e-mail addresses. Known values (the ones this
// installation holds) go wherever they stand; anything shaped like them goes too, whatever
// its source (a reply body, a URL, a message of a library).
class LogScrubber {
public:
    static inline const QString accountNumberMark = QStringLiteral("[account number]");
    static inline const QString emailMark = QStringLiteral("[e-mail]");
    static inline const QString tokenMark = QStringLiteral("[token]");

    // The exact secrets of this installation, replaced before the patterns are applied.
    void setKnownSecrets(QStringList secrets);

    QString scrub(QString text) const;

private:
    QStringList known_;
};
