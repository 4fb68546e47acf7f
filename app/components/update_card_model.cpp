/*
 * Turns the update state into the texts and flags of a card. A state change or a new language
 * leads to recompute(), which rebuilds the whole content from scratch through
 * UpdateCardContent::of and announces it with one signal. The buttons go the other way: they call
 * the notifier, and the card changes only when the notifier reports a new state.
 */
#include "components/update_card_model.h"

#include <cmath>

#include "components/update_card_format.h"
#include "l10n/app_localizations.h"
#include "state/update_notifier.h"

UpdateCardContent UpdateCardContent::of(const UpdateUiState& state, const AppLocalizations& texts) {
    UpdateCardContent content;
    content.closable = !state.mandatory;
    content.failed = state.phase == UpdatePhase::failed;
    switch (state.phase) {
        case UpdatePhase::none:
            break;
        case UpdatePhase::available:
        case UpdatePhase::readyToInstall:
            // Being mandatory takes precedence over naming the version; without update info the
            // version is passed as an empty string.
            content.message = state.mandatory
                                  ? texts.updateMandatory()
                                  : texts.updateReady(state.info ? state.info->version : QString());
            content.actionLabel = state.phase == UpdatePhase::available ? texts.updateAction()
                                                                        : texts.installAction();
            break;
        case UpdatePhase::downloading:
            // Without a known size there is no percentage to show. Otherwise the fraction is
            // rounded to a whole percent: 0.426 gives 43.
            content.message =
                state.totalBytes < 1
                    ? texts.updateDownloading()
                    : texts.updateDownloadingPercent(int(std::lround(state.progress * 100)));
            content.showProgress = true;
            // Zero becomes -1, so the bar runs indeterminate instead of standing empty.
            content.progressValue = state.progress > 0 ? state.progress : -1;
            if (state.totalBytes > 0) {
                // For 1572864 of 3145728 bytes this gives "1.5 / 3.0 MB".
                content.amounts = UpdateCardFormat::_mb(state.receivedBytes) +
                                  QStringLiteral(" / ") + UpdateCardFormat::_mb(state.totalBytes) +
                                  QStringLiteral(" MB");
                // _timeLeft returns an empty string without a speed; the check keeps that out of
                // the translated sentence.
                if (state.bytesPerSecond > 0) {
                    content.timeLeft = texts.updateTimeLeft(UpdateCardFormat::_timeLeft(
                        state.totalBytes, state.receivedBytes, state.bytesPerSecond));
                }
            }
            break;
        case UpdatePhase::installing:
            content.message = texts.updateInstalling();
            break;
        case UpdatePhase::failed:
            content.message = texts.updateFailed();
            content.actionLabel = texts.retry();
            break;
    }
    return content;
}

UpdateCardModel::UpdateCardModel(QObject* parent) : QObject(parent) {}

void UpdateCardModel::setNotifier(UpdateNotifier* notifier) {
    // follow() returns false when this notifier is followed already, and then there is nothing to
    // announce. Otherwise it has dropped the old connection and made the new one.
    if (!notifier_.follow(notifier, &UpdateNotifier::stateChanged, this,
                          &UpdateCardModel::recompute)) {
        return;
    }
    emit notifierChanged();
    recompute();
}

void UpdateCardModel::setTexts(AppLocalizations* texts) {
    if (texts_ == texts) {
        return;
    }
    texts_ = texts;
    emit textsChanged();
    recompute();
}

bool UpdateCardModel::visible() const {
    // Read from the live state and not from content_, yet announced by contentChanged, so QML
    // learns of a change only through recompute().
    return notifier_ && texts_ && notifier_->state().phase != UpdatePhase::none;
}

QString UpdateCardModel::title() const {
    return texts_ ? texts_->updateAvailable() : QString();
}

void UpdateCardModel::act() {
    if (notifier_) {
        // The same call serves the update, install and retry buttons; the phase is not examined
        // here.
        notifier_->downloadAndInstallInBackground();
    }
}

void UpdateCardModel::dismiss() {
    if (notifier_) {
        notifier_->dismiss();
    }
}

void UpdateCardModel::recompute() {
    content_ = notifier_ && texts_ ? UpdateCardContent::of(notifier_->state(), *texts_)
                                   : UpdateCardContent{};
    // Emitted even when content_ comes out equal, because visible and title hang on this signal
    // and are not part of content_.
    emit contentChanged();
}
