#pragma once

#include <QString>
#include <exception>

// A failure's text form, as the screens and the logs show it: what the exception says of
// itself, or "unknown failure" for anything that is not a std::exception.
QString failureText(std::exception_ptr failure);
