/*
 * Gives the interface's virtual destructor its one out-of-line definition.
 */
#include "state/installer_host.h"

InstallerHost::~InstallerHost() = default;
