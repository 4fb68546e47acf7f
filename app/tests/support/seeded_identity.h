#pragma once

#include <QString>

#include "api/bff_client.h"
#include "support/memory_secure_store.h"

// The identity a signed-in installation has in its store.
namespace seeded {
inline const QString token = QStringLiteral("token-1");
inline const QString accountNumber = QStringLiteral("1111222233334444");
inline const QString deviceId = QStringLiteral("0f8e6b2a-3c4d-4e5f-9a6b-7c8d9e0f1a2b");

inline void intoStore(MemorySecureStore& store) {
    store.set(BffClient::tokenKey, token);
    store.set(BffClient::accountNumberKey, accountNumber);
    store.set(BffClient::deviceIdKey, deviceId);
}
}  // namespace seeded
