// Module start-up of the show, in the order the modules depend on each other.
#pragma once

void SHOW_MODULES_START(int argc, const char *const *argv);
