# The pseudo-random generator and the scene schedule: no other show unit needed.
orv_add_library(orv_showplan
  SOURCES rng.cpp schedule.cpp
  DEPS orv_base)

# Generated tables and the scenes' point generation, on the geometry toolkit, clock and sync data.
if(TARGET orv_showcore)
  orv_add_library(orv_showscenes
    SOURCES tables.cpp scenes_portrait.cpp scenes_mesh.cpp scenes_walk.cpp scenes_box.cpp
    DEPS orv_showplan orv_showcore)
endif()
