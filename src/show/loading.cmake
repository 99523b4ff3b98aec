# The loading screen: the loading-bar overlay redrawn after every whole-file read.
if(TARGET orv_ife AND TARGET orv_gl)
  orv_add_library(orv_showload SOURCES loading.cpp DEPS orv_show orv_showcore orv_ife)
  target_link_libraries(demo PRIVATE orv_showload)
endif()
