#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "stdio_setup.h"

namespace fake_tunnel {

void prepareStdio() {
    // Text mode would turn every "\n" into "\r\n" and spoil the lines the tests ask for.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace fake_tunnel
