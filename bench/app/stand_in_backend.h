#pragma once

#include <memory>

#include "support/devbackend_process.h"

class SecureStore;

// The app benchmarks' side of the stand-in backend.
namespace standInBackend {

// Starts it (the build's executable unless ZEMORA_DEVBACKEND names another); null, with the
// reason printed, when it does not start.
std::unique_ptr<DevbackendProcess> start();

// A new account paid for a day and this device registered, kept in `store` as the app keeps
// its session.
void signUpForADay(DevbackendProcess& backend, SecureStore& store);

}  // namespace standInBackend
