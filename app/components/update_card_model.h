#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/followed.h"
#include "l10n/app_localizations.h"
#include "state/update_notifier.h"
#include "state/update_ui_state.h"

// What the update card shows for one state of the update, in one language.
struct UpdateCardContent {
    QString message;
    // "Update", "Install" or "Retry" by phase; empty when the phase has no button.
    QString actionLabel;
    bool closable = false;
    bool failed = false;
    bool showProgress = false;
    // Below 0 while nothing has arrived yet: the bar runs indeterminate.
    double progressValue = -1;
    // "12.3 / 45.6 MB" when the size is known, else empty.
    QString amounts;
    // "2 min left" / "Faltan 2 min" when a speed is known, else empty.
    QString timeLeft;

    static UpdateCardContent of(const UpdateUiState& state, const AppLocalizations& texts);
};

// The update card's logic for QML: it follows the update holder and the active texts and
// exposes what to show; the card's buttons call `act` and `dismiss`.
class UpdateCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UpdateNotifier* notifier READ notifier WRITE setNotifier NOTIFY notifierChanged)
    Q_PROPERTY(AppLocalizations* texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString message READ message NOTIFY contentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY contentChanged)
    Q_PROPERTY(bool closable READ closable NOTIFY contentChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY contentChanged)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY contentChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY contentChanged)
    Q_PROPERTY(QString amounts READ amounts NOTIFY contentChanged)
    Q_PROPERTY(QString timeLeft READ timeLeft NOTIFY contentChanged)

public:
    explicit UpdateCardModel(QObject* parent = nullptr);

    UpdateNotifier* notifier() const { return notifier_; }
    void setNotifier(UpdateNotifier* notifier);
    AppLocalizations* texts() const { return texts_; }
    void setTexts(AppLocalizations* texts);

    bool visible() const;
    QString title() const;
    QString message() const { return content_.message; }
    QString actionLabel() const { return content_.actionLabel; }
    bool closable() const { return content_.closable; }
    bool failed() const { return content_.failed; }
    bool showProgress() const { return content_.showProgress; }
    double progressValue() const { return content_.progressValue; }
    QString amounts() const { return content_.amounts; }
    QString timeLeft() const { return content_.timeLeft; }

    // The action button: download and install, install again, or retry.
    Q_INVOKABLE void act();
    Q_INVOKABLE void dismiss();

signals:
    void notifierChanged();
    void textsChanged();
    void contentChanged();

private:
    void recompute();

    Followed<UpdateNotifier> notifier_;
    QPointer<AppLocalizations> texts_;
    UpdateCardContent content_;
};
