# The loading screen and the whole-file reader; they draw through the window and the overlays.
if(TARGET orv_showwin AND TARGET orv_ife)
  orv_add_library(orv_showload SOURCES loading.cpp DEPS orv_show orv_showcore orv_showwin orv_ife)
endif()
