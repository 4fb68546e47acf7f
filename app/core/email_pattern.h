#pragma once

#include <QString>

// Whether `address` has the shape of an e-mail address: one or more characters that are
// neither "@" nor white space, "@", one or more such characters, ".", and one or more such
// characters, with nothing before or after. The caller trims the address first; the backend
// decides whether it belongs to anyone.
bool matchesEmailPattern(const QString& address);
