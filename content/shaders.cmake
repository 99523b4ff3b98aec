# GLSL sources of the effect programs, packed under their bare names.
set(ORV_SHADER_DIR ${CMAKE_CURRENT_SOURCE_DIR}/shaders CACHE INTERNAL "")
set(ORV_SHADER_FILES
  fs.vert texture.frag convolution.frag exposure.frag blurVert.frag blurHoriz.frag
  dirty.frag massEffect.frag bokeh.frag gauss.frag exposureBlocks.frag
  pointTexture.vert pointTexture.frag pointSphere.vert pointSphere.frag
  SSAO.vert SSAO.frag SSAOBlur.vert SSAOBlur.frag blur.vert blur0.frag blur1.frag DOF.vert DOF.frag
  exposure2.vert exposure2.frag radialBlur.vert radialBlur.frag
  CACHE INTERNAL "")
foreach(shader ${ORV_SHADER_FILES})
  orv_content_file(${shader} ${CMAKE_CURRENT_SOURCE_DIR}/shaders/${shader})
endforeach()
