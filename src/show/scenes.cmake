# The scene schedule: no other show unit needed.
orv_add_library(orv_showplan
  SOURCES schedule.cpp snapshot_list.cpp
  DEPS orv_base)

# Generated tables and the scenes' point generation, on the geometry toolkit, clock and sync data.
if(TARGET orv_showcore)
  orv_add_library(orv_showscenes
    SOURCES tables.cpp scenes_portrait.cpp scenes_mesh.cpp scenes_walk.cpp scenes_box.cpp
    DEPS orv_showplan orv_showcore)
endif()

# The whole show: effect objects, chains, overlays, start-up and offline renders. It replaces the
# idle loop of the demo once every part it stands on is in the tree.
if(TARGET orv_showscenes AND TARGET orv_showloop AND TARGET orv_gfx AND TARGET orv_tm AND TARGET orv_ife)
  # The loading screen needs only the overlays and the window; until its own library is built, it
  # comes in here.
  set(show_loading)
  if(NOT TARGET orv_showload)
    set(show_loading loading.cpp)
  endif()
  find_package(PNG REQUIRED)
  orv_add_library(orv_showmain
    SOURCES show_gl.cpp startup.cpp snapshot.cpp bench.cpp ${show_loading}
    DEPS orv_showscenes orv_showloop orv_gfx orv_tm orv_ife orv_show PNG::PNG)
  if(TARGET orv_showload)
    target_link_libraries(orv_showmain PUBLIC orv_showload)
  endif()
  target_link_libraries(demo PRIVATE orv_showmain)
endif()
