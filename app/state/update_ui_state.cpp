/*
 * Names the update phases and makes the update state values: a fresh offer, then altered copies.
 * None of the functions changes an existing state.
 */
#include "state/update_ui_state.h"

QString updatePhaseName(UpdatePhase phase) {
    switch (phase) {
        case UpdatePhase::none:
            return QStringLiteral("none");
        case UpdatePhase::available:
            return QStringLiteral("available");
        case UpdatePhase::downloading:
            return QStringLiteral("downloading");
        case UpdatePhase::readyToInstall:
            return QStringLiteral("readyToInstall");
        case UpdatePhase::installing:
            return QStringLiteral("installing");
        case UpdatePhase::failed:
            return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("unknown");
}

// Starts from a default state, so progress, byte counts and error of an earlier offer do not carry
// over.
UpdateUiState UpdateUiState::offer(const AppUpdateInfo& info, bool mandatory) {
    UpdateUiState state;
    state.phase = UpdatePhase::available;
    state.info = info;
    state.mandatory = mandatory;
    return state;
}

UpdateUiState UpdateUiState::copyWith(const UpdateUiStateChange& change) const {
    UpdateUiState next = *this;
    if (change.phase) {
        next.phase = *change.phase;
    }
    // Tests presence, not value: a progress of 0 given here resets the bar, while an empty field
    // keeps it.
    if (change.progress) {
        next.progress = *change.progress;
    }
    if (change.receivedBytes) {
        next.receivedBytes = *change.receivedBytes;
    }
    if (change.totalBytes) {
        next.totalBytes = *change.totalBytes;
    }
    if (change.bytesPerSecond) {
        next.bytesPerSecond = *change.bytesPerSecond;
    }
    if (change.clearError) {
        next.error.reset();
    } else if (change.error) {
        next.error = change.error;
    }
    return next;
}
