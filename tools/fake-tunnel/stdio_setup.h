#pragma once

namespace fake_tunnel {

// Makes the output streams behave the same on every platform: bytes go out exactly as
// written (no newline translation on Windows), and a reader that went away turns further
// writes into failures instead of ending the process (SIGPIPE on Linux).
void prepareStdio();

}  // namespace fake_tunnel
