// The update metadata (GET /api/app/latest): what the update holder acts on must keep the
// reader's promises, whatever the backend sends.

#include "api/service_models.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<QJsonObject> reply = replyObject(data, size);
    if (!reply) {
        return 0;
    }
    expectReadOrRefused([&] {
        const AppUpdateInfo info = AppUpdateInfo::fromJson(*reply);
        // The digest is compared in lower case.
        require(info.sha256 == info.sha256.toLower());
        // A size is a count of bytes; none only when the reply gives none.
        require(!info.sizeBytes || *info.sizeBytes >= 0);
        const QJsonValue size = reply->value(QStringLiteral("sizeBytes"));
        require(info.sizeBytes.has_value() == !(size.isUndefined() || size.isNull()));
        // The minimum build is 1 unless the reply says otherwise.
        const QJsonValue minimum = reply->value(QStringLiteral("minSupportedBuild"));
        require(!(minimum.isUndefined() || minimum.isNull()) || info.minSupportedBuild == 1);
        require(!info.apkPath.isNull() && !info.version.isNull());
    });
    return 0;
}
