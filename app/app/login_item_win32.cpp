/*
 * Keeps the app's log-in entry as one named registry value, whose presence alone is the on/off
 * state. Nothing is cached, so each call sees what the registry holds then.
 */
#include <windows.h>

#include <QDir>

#include "app/login_item.h"

namespace {

constexpr const wchar_t* runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* valueName = L"Zemora VPN";

// A value of the current user's Run key, which Windows reads at log-in: the program's path
// in quotes and the autostart argument. Only this user's key, so no elevation is asked.
class RunKeyValue final : public LoginItem {
public:
    explicit RunKeyValue(QString program) : program_(std::move(program)) {}

    bool enabled() const override {
        // The null buffers ask only whether the value exists; its command is not compared with
        // `program_`.
        return RegGetValueW(HKEY_CURRENT_USER, runKey, valueName, RRF_RT_REG_SZ, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
    }

    bool setEnabled(bool enabled) override {
        HKEY key = nullptr;
        // Opens the key, or creates it if absent; the set-value right covers both writing and
        // deleting.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, runKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            return false;
        }
        LSTATUS status;
        if (enabled) {
            // C:/My Apps/z.exe becomes "C:\My Apps\z.exe" --autostart; the quotes keep a path with
            // spaces in one piece.
            const std::wstring command = (QLatin1Char('"') + QDir::toNativeSeparators(program_) +
                                          QStringLiteral("\" ") + autostartArgument)
                                             .toStdWString();
            // The size is in bytes and includes the terminating null: 10 characters give 22.
            status = RegSetValueExW(key, valueName, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(command.c_str()),
                                    DWORD((command.size() + 1) * sizeof(wchar_t)));
        } else {
            status = RegDeleteValueW(key, valueName);
            // An entry already gone counts as removed, so disabling twice succeeds.
            if (status == ERROR_FILE_NOT_FOUND) {
                status = ERROR_SUCCESS;
            }
        }
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }

private:
    QString program_;
};

}  // namespace

std::unique_ptr<LoginItem> LoginItem::forPlatform(QString program) {
    return std::make_unique<RunKeyValue>(std::move(program));
}
