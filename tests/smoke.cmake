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
# SDL likewise is opened only for a window or its sound: a headless run never maps it.
if(loads MATCHES "file=libSDL2")
  message(FATAL_ERROR "SDL was loaded by a headless run")
endif()

# A display, but an SDL that cannot be loaded (a file of its name that is no library, found
# first): the client says why and runs without a window, as it does without a display.
file(WRITE ${WORKDIR}/broken-sdl/libSDL2-2.0.so.0 "not a library")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:9999 LD_LIBRARY_PATH=${WORKDIR}/broken-sdl
                        VELMORA_RUNTIME_DIR=${WORKDIR}/run VELMORA_SETTINGS_FILE=${WORKDIR}/settings.ini
                        ${VELMORA} --frames 3 -r ${WORKDIR}/data
                WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "velmora with an unloadable SDL exited with ${rc}:\n${out}${err}")
endif()
if(NOT err MATCHES "no window: SDL cannot be loaded \\([^)]*libSDL2-2\\.0\\.so\\.0")
  message(FATAL_ERROR "velmora with an unloadable SDL did not say why it runs without a window:\n${err}")
endif()
