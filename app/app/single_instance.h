#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

// Keeps the app to one running copy per user, so that two apps never drive one tunnel service
// at once. The first copy listens on a local socket of the user's own (in the user's runtime
// folder; a named pipe open to that user alone on Windows); a later start finds it there, asks
// it to bring its window to the front and ends.
//
// On Windows the pipe is named after the user's SID and session, and a start first checks that
// the pipe's server runs as the same user: anyone may create a pipe of any name.
//
// A copy that crashed leaves its socket file behind with nobody listening: a start that
// cannot reach anyone through it removes it and listens in its place.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Start {
        // No copy answered: this one is the running copy now, and hears later starts.
        first,
        // A running copy took the request to come to the front; this one ends.
        handedOver,
        // A copy accepted the connection but did not answer in time (it hangs); this one
        // ends too rather than drive the tunnel beside it.
        unanswered,
    };
    Q_ENUM(Start)

    // How long a start waits for the running copy at each step, by default.
    static constexpr std::chrono::milliseconds defaultAnswerTimeout{3000};

    // `name`: where the running copy listens; nameForThisUser() in the app.
    explicit SingleInstance(QString name,
                            std::chrono::milliseconds answerTimeout = defaultAnswerTimeout,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's running copy.
    static QString nameForThisUser();
    // Who may reach the socket: this user alone.
    static QLocalServer::SocketOptions accessForThisUser();
    // Whether the copy at the other end of a connected socket runs as this user (on Windows,
    // where anyone may take a pipe's name first); a start hands over to no one else.
    static bool isThisUsersCopy(const QLocalSocket& socket);
    // Lets the running copy take the foreground: the desktop gives it to the program the
    // user started last, which is this one, and this one hands it on.
    static void allowRunningCopyToComeForward();

    // Hands over to a running copy, else becomes the running copy. Blocks for at most a few
    // answer time-outs, before the app has a window.
    Start start();

    // Listening for later starts (false when the socket could not be made; the app then runs
    // unguarded, as it did before).
    bool listening() const { return server_.isListening(); }
    const QString& serverName() const { return serverName_; }

signals:
    // A later start asked this copy to bring its window to the front.
    void activationRequested();

private:
    enum class Ask { nobody, answered, unanswered };
    Ask askRunningCopy();
    // The outcome when a running copy took the request or hung; nullopt when none answered.
    std::optional<Start> handOver();
    void serve();

    QString serverName_;
    std::chrono::milliseconds answerTimeout_;
    QLocalServer server_;
};
