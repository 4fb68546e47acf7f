/*
 * Turns a device list and its load flags into plain values for display, keeping nothing between
 * calls. One function builds what stands above the rows, one builds a single row, and
 * devicesBodyAfter picks the body from the previous body and the latest load flags.
 */
#include "screens/devices_content.h"

#include <algorithm>

DevicesContent DevicesContent::of(const DevicesResponse& response, bool hasDeviceId,
                                  const AppLocalizations& texts) {
    DevicesContent content;
    content.empty = response.devices.isEmpty();
    if (content.empty) {
        return content;
    }
    content.limitLine = texts.devicesInUse(int(response.devices.size()), response.limit);
    // The empty list has already returned, so none_of cannot hold merely because there was nothing
    // to check.
    content.showNotListedCard =
        hasDeviceId && std::none_of(response.devices.begin(), response.devices.end(),
                                    [](const DeviceInfo& device) { return device.thisDevice; });
    return content;
}

DeviceRowContent DeviceRowContent::of(const DeviceInfo& device, const QString& hostName,
                                      const AppLocalizations& texts) {
    return {
        .name = device.thisDevice && !hostName.isEmpty() ? hostName : device.name,
        .dates = texts.deviceDates(texts.shortDate(device.createdAt),
                                   texts.shortDate(device.lastSeenAt)),
        .removalMessage = device.thisDevice ? texts.removeThisDeviceMessage()
                                            : texts.removeOtherDeviceMessage(device.name),
    };
}

DevicesBody devicesBodyAfter(DevicesBody shown, const DevicesLoad& load) {
    if (load.loading) {
        return shown;
    }
    // Tested before hasValue, so a failure with an older list still held gives retry, not that
    // list.
    if (load.failed) {
        return DevicesBody::retry;
    }
    if (load.hasValue) {
        return load.empty ? DevicesBody::empty : DevicesBody::list;
    }
    return DevicesBody::spinner;
}
