# Generates the demo data set and runs the program headless for a few frames.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${MKDATA} ${WORKDIR}/data RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mkdata failed: ${rc}")
endif()
# Its own runtime folder (named locks) and settings: a client or another test run elsewhere on
# the machine holds the single-instance names of the default folder.
execute_process(COMMAND ${CMAKE_COMMAND} -E env VELMORA_RUNTIME_DIR=${WORKDIR}/run
                        VELMORA_SETTINGS_FILE=${WORKDIR}/settings.ini
                        ${VELMORA} --headless --frames 20 -r ${WORKDIR}/data
                WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "velmora --headless --frames 20 exited with ${rc}")
endif()
