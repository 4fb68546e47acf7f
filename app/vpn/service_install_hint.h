#pragma once

// How the service is installed on this platform, as the texts that tell a user to install it
// name it: the command to type, and whether it needs a prompt opened with administrator
// rights (Windows) or raises its own rights (sudo on Linux).
namespace zemora {

struct ServiceInstallHint {
    const char* command;
    bool fromElevatedPrompt;
};

ServiceInstallHint serviceInstallHint();

}  // namespace zemora
