#pragma once

#include <QUrl>
#include <vector>

// A TCP port on 127.0.0.1 whose connections are never completed: the listener's queue is
// full, so the kernel drops new connection attempts and clients wait in "connecting".
// Tests use it to show the connect time-out.
class UnansweredListener {
public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    QUrl baseUrl() const;

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};
