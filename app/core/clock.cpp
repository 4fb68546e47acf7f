/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "core/clock.h"

Clock::~Clock() = default;
