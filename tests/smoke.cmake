# Generates the demo data set and runs the program headless for a few frames.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${MKDATA} ${WORKDIR}/data RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mkdata failed: ${rc}")
endif()
execute_process(COMMAND ${VELMORA} --headless --frames 20 -r ${WORKDIR}/data
                WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "velmora --headless --frames 20 exited with ${rc}")
endif()
