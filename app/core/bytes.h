#pragma once

#include <QString>
#include <QtGlobal>

// A byte count as the screens show it, in units of powers of 1024: "1023 B", "2 KB",
// "1024 MB", "1.5 GB", "12 GB". Halves round away from zero.
QString formatBytes(qint64 count);
