#pragma once

#include <QString>
#include <memory>

// The app's entry among the programs the desktop starts when the user logs in: an XDG
// autostart entry on Linux, a value of the current user's Run key on Windows. The entry
// starts the app with `autostartArgument`, so that it knows it was not opened by hand.
class LoginItem {
public:
    static inline const QString autostartArgument = QStringLiteral("--autostart");

    virtual ~LoginItem() = default;

    virtual bool enabled() const = 0;
    // False when the entry could not be written or removed.
    virtual bool setEnabled(bool enabled) = 0;

    // This platform's, starting `program` (the running executable in the app).
    static std::unique_ptr<LoginItem> forPlatform(QString program);
};
