// Module start-up of the show, in the order the modules depend on each other.
#pragma once

void SHOW_ModulesStart(int argc, const char *const *argv);
