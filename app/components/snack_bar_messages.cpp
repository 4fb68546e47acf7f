/*
 * Stores each non-empty message before announcing it; repeats are announced too.
 */
#include "components/snack_bar_messages.h"

void SnackBarMessages::show(const QString& message) {
    if (message.isEmpty()) {
        return;
    }
    lastMessage_ = message;
    emit posted(message);
}
