// Socket start and end: nothing to do on this platform. The socket unit replaces this file.
#include "base/base.h"

void SYS_SocketInit(void)
{}
void SYS_SocketDone(void)
{}
