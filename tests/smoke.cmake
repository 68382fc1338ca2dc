# Generates the demo data set and runs the program headless for a few frames.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${MKDATA} ${WORKDIR}/data RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mkdata failed: ${rc}")
endif()

# Runs the program on the data set with ARGS and the environment assignments of ENV; fails on a
# non-zero exit and leaves its stderr in err. It gets its own runtime folder (named locks) and
# settings: a client or another test run elsewhere on the machine holds the single-instance names
# of the default folder.
function(run_velmora)
  cmake_parse_arguments(RUN "" "" "ENV;ARGS" ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${RUN_ENV} VELMORA_RUNTIME_DIR=${WORKDIR}/run
                          VELMORA_SETTINGS_FILE=${WORKDIR}/settings.ini
                          ${VELMORA} ${RUN_ARGS} -r ${WORKDIR}/data
                  WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 60)
  if(NOT rc EQUAL 0)
    string(JOIN " " command ${RUN_ENV} velmora ${RUN_ARGS})
    message(FATAL_ERROR "${command} exited with ${rc}:\n${out}${err}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_velmora(ARGS --headless --frames 20)

# The video libraries are opened when a video is about to play: a run without one never loads
# them (the dynamic loader names every library it maps).
run_velmora(ENV LD_DEBUG=files ARGS --headless --frames 1)
if(NOT err MATCHES "file=libc\\.so")
  message(FATAL_ERROR "LD_DEBUG=files named no library: cannot tell what was loaded")
endif()
if(err MATCHES "file=(libav[a-z]+|libsw[a-z]+)\\.so")
  message(FATAL_ERROR "${CMAKE_MATCH_1} was loaded by a run that plays no video")
endif()
# SDL likewise is opened only for a window or its sound: a headless run never maps it.
if(err MATCHES "file=libSDL2")
  message(FATAL_ERROR "SDL was loaded by a headless run")
endif()

# A display, but an SDL that cannot be loaded (a file of its name that is no library, found
# first): the client says why and runs without a window, as it does without a display.
file(WRITE ${WORKDIR}/broken-sdl/libSDL2-2.0.so.0 "not a library")
run_velmora(ENV DISPLAY=:9999 LD_LIBRARY_PATH=${WORKDIR}/broken-sdl ARGS --frames 3)
if(NOT err MATCHES "no window: SDL cannot be loaded \\([^)]*libSDL2-2\\.0\\.so\\.0")
  message(FATAL_ERROR "velmora with an unloadable SDL did not say why it runs without a window:\n${err}")
endif()
