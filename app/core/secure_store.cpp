/*
 * Defines the abstract store's virtual destructor, through which implementations can be destroyed.
 */
#include "core/secure_store.h"

SecureStore::~SecureStore() = default;
