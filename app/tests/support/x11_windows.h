#pragma once

#include <QList>
#include <QtGlobal>

// The X server's view of the top-level windows, for tests that watch windows of other
// processes (the app's own executable): which belong to a process, which has the input focus,
// and their stacking order. Reads through the test's own connection to the X server; on the
// X server of the tests no window manager runs, so top-level windows are the root's children.
class X11Windows {
public:
    // The viewable top-level windows whose _NET_WM_PID is `pid`, bottom to top.
    static QList<quint32> ofProcess(qint64 pid);
    // The window that has the input focus; 0 when none does.
    static quint32 focused();
    // The viewable top-level windows, bottom to top.
    static QList<quint32> stacking();
};
