#pragma once

#include <QObject>
#include <QPointer>

// A source a view model follows (a state holder, an async value): QML sets it, and the model
// hears one of its signals until another source, or none, takes its place. A source that is
// destroyed reads as none.
template <typename Source>
class Followed {
public:
    // Follows `source`, calling `slot` of `receiver` on each `signal`; false, with nothing
    // done, when `source` is the one followed already.
    template <typename Signal, typename Receiver, typename Slot>
    bool follow(Source* source, Signal signal, Receiver* receiver, Slot slot) {
        if (source_ == source) {
            return false;
        }
        QObject::disconnect(connection_);
        source_ = source;
        if (source_) {
            connection_ = QObject::connect(source_.get(), signal, receiver, slot);
        }
        return true;
    }

    Source* get() const { return source_.get(); }
    Source* operator->() const { return source_.get(); }
    operator Source*() const { return source_.get(); }

private:
    QPointer<Source> source_;
    QMetaObject::Connection connection_;
};
