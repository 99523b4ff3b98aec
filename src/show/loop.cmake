# The show's clock, sync data, geometry, small font and music playback: kept apart from the demo
# executable so tests can link them.
orv_add_library(orv_showcore
  SOURCES clock.cpp geom.cpp sync.cpp smallfont_table.cpp win_music.cpp debug_overlay.cpp
    loadfile.cpp sync_load.cpp mesh_load.cpp win_music_load.cpp
  DEPS orv_audio orv_base)

# The GL side: small-font texture, debug overlay drawing and the frame loop.
if(TARGET orv_gl AND TARGET orv_wm)
  orv_add_library(orv_showloop
    SOURCES smallfont_gl.cpp debug_draw.cpp frameloop.cpp
    DEPS orv_showcore orv_gl orv_wm)
endif()
