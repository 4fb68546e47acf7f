/*
 * Keeps one AccountScreenContent in step with the session and the texts, and lets QML read it
 * through properties. Setters ignore an unchanged value; otherwise they store it, announce it and
 * refresh what depends on it. The visibility flag lives apart from that content, so a rebuild does
 * not mask or reveal the number.
 */
#include "screens/account_screen_model.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

#include "screens/account_status_content.h"

AccountScreenModel::AccountScreenModel(QObject* parent) : QObject(parent) {}

void AccountScreenModel::setSession(SessionNotifier* session) {
    // A later stateChanged runs recompute() directly, without coming back through this setter.
    if (!session_.follow(session, &SessionNotifier::stateChanged, this,
                         &AccountScreenModel::recompute)) {
        return;
    }
    emit sessionChanged();
    recompute();
}

void AccountScreenModel::setTexts(AppLocalizations* texts) {
    if (texts_ == texts) {
        return;
    }
    texts_ = texts;
    emit textsChanged();
    recompute();
}

void AccountScreenModel::setLanguageCode(const QString& languageCode) {
    if (languageCode_ == languageCode) {
        return;
    }
    languageCode_ = languageCode;
    emit languageCodeChanged();
    // No rebuild is needed, since content_ holds nothing about the language; languageLabel and
    // currentLanguageChoice are computed on reading and notify through this signal.
    emit contentChanged();
}

QString AccountScreenModel::accountNumber() const {
    return session_ && session_->state().accountNumber ? *session_->state().accountNumber
                                                       : QString();
}

QString AccountScreenModel::shownNumber() const {
    return numberVisible_ ? content_.groupedNumber : maskedNumber;
}

QString AccountScreenModel::languageLabel() const {
    return texts_ ? ::languageLabel(languageCode_, *texts_) : QString();
}

void AccountScreenModel::toggleNumberVisible() {
    numberVisible_ = !numberVisible_;
    emit numberVisibleChanged();
}

bool AccountScreenModel::copyNumber() const {
    const QString number = accountNumber();
    if (number.isEmpty()) {
        return false;
    }
    QGuiApplication::clipboard()->setText(number);
    return true;
}

QString AccountScreenModel::currentLanguageChoice() const {
    if (languageCode_ == QLatin1String("es") || languageCode_ == QLatin1String("en")) {
        return languageCode_;
    }
    // Any other code, such as "de", selects "system", matching the fallback in the free function
    // languageLabel().
    return QStringLiteral("system");
}

QString AccountScreenModel::languageCodeOf(const QString& choice) {
    return choice == QLatin1String("system") ? QString() : choice;
}

void AccountScreenModel::recompute() {
    // Lacking either source, the content goes back to its defaults, so nothing of an earlier
    // session stays on show.
    content_ = session_ && texts_ ? AccountScreenContent::of(
                                        session_->state(), QDateTime::currentDateTimeUtc(), *texts_)
                                  : AccountScreenContent{};
    emit contentChanged();
    // shownNumber notifies through this signal and not contentChanged, so without it a new number
    // would leave the old text on screen.
    emit numberVisibleChanged();
}
