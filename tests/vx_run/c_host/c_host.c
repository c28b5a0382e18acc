/* A host written in C: it sees only the public header, registers no sink and
 * starts the engine twice before it runs a script, as a host that repeats its
 * set-up would. Usage: vx_c_host APP_DIR SCRIPT; exit 0 when the script ran,
 * 1 when it failed, 2 for wrong arguments. */

#include "vx_core.h"

#include <stdio.h>

int main(int argc, char** argv)
{
    int result;
    if (argc != 3) {
        fprintf(stderr, "usage: vx_c_host APP_DIR SCRIPT\n");
        return 2;
    }
    if (!VXC_InitializeExternalConstChar(argv[1], false) || !VXC_InitializeExternalConstChar(argv[1], false))
        return 1;
    result = VXCOL_RunScriptFileChar(argv[2]);
    VXC_FlushStdOut();
    if (result != 0) {
        fprintf(stderr, "vx_c_host: script ended with code %d\n", result);
        return 1;
    }
    return 0;
}
