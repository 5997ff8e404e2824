# Runs the unit on empty drives, takes a capture and compares it with Pillow.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/a ${WORK}/b ${WORK}/out)
execute_process(COMMAND ${SHOTS} ${WORK}/a ${WORK}/b ${WORK}/out RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kx_screenshots failed: ${rc}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${WORK}/a/capture_check.bmp ${WORK}/out/capture_check.png
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "capture check failed")
endif()
