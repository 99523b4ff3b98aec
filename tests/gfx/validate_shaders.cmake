# Runs glslangValidator on every shader of the pack; fails if any source does not validate.
# Called as: cmake -DVALIDATOR=... -DSHADER_DIR=... -DSHADERS=a;b;c -P validate_shaders.cmake
set(failed "")
foreach(shader ${SHADERS})
  execute_process(COMMAND ${VALIDATOR} ${SHADER_DIR}/${shader}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("${shader}:\n${out}${err}")
    list(APPEND failed ${shader})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "shaders that do not validate: ${failed}")
endif()
