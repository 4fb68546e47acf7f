#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "components/free_plan_wait.h"
#include "l10n/app_localizations.h"

class SessionNotifier;

// The free plan waiting sheet's logic for QML: it waits for the bot's confirmation on the
// app's clock while the sheet is open (start when it opens, stop when it closes in any way)
// and exposes what the sheet shows. `closeRequested` asks the sheet to close itself.
class FreePlanSheetModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppLocalizations* texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY contentChanged)
    Q_PROPERTY(bool confirmed READ confirmed NOTIFY contentChanged)
    Q_PROPERTY(bool timedOut READ timedOut NOTIFY contentChanged)
    // "progress", "check" or "clock".
    Q_PROPERTY(QString icon READ icon NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString body READ body NOTIFY contentChanged)
    Q_PROPERTY(bool showCancel READ showCancel NOTIFY contentChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY contentChanged)

public:
    explicit FreePlanSheetModel(QObject* parent = nullptr);
    ~FreePlanSheetModel() override;

    // Made outside QML (tests): the clock and the session to wait on.
    void setDependencies(Clock& clock, SessionNotifier& session);
    // The wait of the sheet now open; none before the first start.
    const FreePlanWait* wait() const { return wait_.get(); }

    AppLocalizations* texts() const { return texts_; }
    void setTexts(AppLocalizations* texts);
    bool waiting() const { return phase() == FreePlanWait::Phase::waiting; }
    bool confirmed() const { return phase() == FreePlanWait::Phase::confirmed; }
    bool timedOut() const { return phase() == FreePlanWait::Phase::timedOut; }
    QString icon() const { return content_.icon; }
    QString title() const { return content_.title; }
    QString body() const { return content_.body; }
    bool showCancel() const { return content_.showCancel; }
    bool polling() const { return wait_ && wait_->polling(); }

    // The sheet opened: a new wait remembers the time and polls every 3 s.
    Q_INVOKABLE void start();
    // The sheet closed: no further poll, no close request.
    Q_INVOKABLE void stop();

    void classBegin() override {}
    // Takes the clock and the session from the app scope of the engine that made it.
    void componentComplete() override;

signals:
    void textsChanged();
    void contentChanged();
    void closeRequested();

private:
    FreePlanWait::Phase phase() const {
        return wait_ ? wait_->phase() : FreePlanWait::Phase::waiting;
    }
    void recompute();

    Clock* clock_ = nullptr;
    QPointer<SessionNotifier> session_;
    QPointer<AppLocalizations> texts_;
    std::unique_ptr<FreePlanWait> wait_;
    FreePlanWaitContent content_;
};
