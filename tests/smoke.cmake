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
# The video libraries are opened when a video is about to play: a run without one never loads
# them (the dynamic loader names every library it maps).
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files
                        VELMORA_RUNTIME_DIR=${WORKDIR}/run VELMORA_SETTINGS_FILE=${WORKDIR}/settings.ini
                        ${VELMORA} --headless --frames 1 -r ${WORKDIR}/data
                WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE rc ERROR_VARIABLE loads TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "velmora --headless --frames 1 exited with ${rc}")
endif()
if(NOT loads MATCHES "file=libc\\.so")
  message(FATAL_ERROR "LD_DEBUG=files named no library: cannot tell what was loaded")
endif()
if(loads MATCHES "file=(libav[a-z]+|libsw[a-z]+)\\.so")
  message(FATAL_ERROR "${CMAKE_MATCH_1} was loaded by a run that plays no video")
endif()
