/*
 * Derives the raw and the grouped account number from the session state for display and copying.
 * Both setSession and the holder's stateChanged signal lead to recompute, which rebuilds the
 * content and signals only on a difference.
 */
#include "screens/number_reveal_model.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/input_formatters.h"
#include "state/session_notifier.h"

NumberRevealContent NumberRevealContent::of(const SessionState& session) {
    NumberRevealContent content;
    // An absent number and an empty one both give the default content, with hasNumber false.
    if (session.accountNumber && !session.accountNumber->isEmpty()) {
        content.hasNumber = true;
        content.number = *session.accountNumber;
        content.groupedNumber = groupDigits(content.number);
    }
    return content;
}

NumberRevealModel::NumberRevealModel(QObject* parent) : QObject(parent) {}

void NumberRevealModel::setSession(SessionNotifier* session) {
    if (!session_.follow(session, &SessionNotifier::stateChanged, this,
                         &NumberRevealModel::recompute)) {
        return;
    }
    emit sessionChanged();
    recompute();
}

bool NumberRevealModel::copy() const {
    if (!content_.hasNumber) {
        return false;
    }
    QGuiApplication::clipboard()->setText(content_.number);
    return true;
}

void NumberRevealModel::recompute() {
    const NumberRevealContent next =
        session_ ? NumberRevealContent::of(session_->state()) : NumberRevealContent{};
    // groupedNumber is derived from number alone, so it needs no comparison of its own.
    if (next.number == content_.number && next.hasNumber == content_.hasNumber) {
        return;
    }
    content_ = next;
    emit contentChanged();
}
