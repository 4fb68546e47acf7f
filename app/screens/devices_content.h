#pragma once

#include <QString>

#include "api/service_models.h"
#include "l10n/app_localizations.h"

// What the devices screen shows above its rows for one list.
struct DevicesContent {
    // No devices: only the empty text is shown.
    bool empty = true;
    // "3 of 5 in use"; empty for an empty list.
    QString limitLine;
    // This installation has a device id but is not on a non-empty list, so it holds no slot.
    bool showNotListedCard = false;

    // `hasDeviceId`: whether this installation has a device id at all.
    static DevicesContent of(const DevicesResponse& response, bool hasDeviceId,
                             const AppLocalizations& texts);
};

// What the body of the devices screen shows. It follows the latest settled outcome of the
// list's loads: before the first one (the first load and the automatic retries) a spinner;
// after a failure "Retry" alone, which stays during the reload it starts; after a list the
// list (or the empty text), which stays during a reload until the new outcome replaces it.
enum class DevicesBody { spinner, retry, empty, list };

struct DevicesLoad {
    bool loading = false;
    // The last load failed after its retries.
    bool failed = false;
    bool hasValue = false;
    bool empty = true;
};

// The body once the list's load state is `load`, when `shown` was shown before.
DevicesBody devicesBodyAfter(DevicesBody shown, const DevicesLoad& load);

// One device row and its removal dialog.
struct DeviceRowContent {
    // The name shown: this device by the name its user gave the computer (its host name),
    // which the backend does not know; every other device as the backend names it.
    QString name;
    // "Added Jan 5, 2026 · last seen Mar 1, 2026".
    QString dates;
    // The removal dialog's message: this device reconnects later, another loses access.
    QString removalMessage;

    // `hostName`: this computer's; empty when it has none.
    static DeviceRowContent of(const DeviceInfo& device, const QString& hostName,
                               const AppLocalizations& texts);
};
